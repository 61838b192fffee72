import { describe, expect, it } from 'vitest';
import { isAccountId, isSubscriptionAddress } from './patterns';

// The pattern as the subscription check was first written; it backtracks exponentially, so it is only
// ever run here, on short texts.
const NESTED = /^(https?:\/\/)?([\da-z.-]+)\.([a-z.]{2,6})([/\w.-]*)*\/?$/;

describe('isSubscriptionAddress', () => {
  it.each([
    ['an account address', 'https://my.nimbra.example.net/account/3f2a9c1e-0b7d-4e5f-8a6b-1c2d3e4f5a6b', true],
    ['an address without scheme', 'sub.example.org/s/abc', true],
    ['http', 'http://a.bc', true],
    ['a trailing slash', 'https://example.org/', true],
    ['a host ending of seven letters, the rest taken as path', 'https://a.abcdefg', true],
    ['upper-case letters in the path', 'https://a.bc/Token_9', true],
    ['a query part', 'https://sub.example.org/s?token=1', false],
    ['upper case in the host', 'https://Sub.example.org', false],
    ['no dot in the host', 'https://localhost/x', false],
    ['a one-letter ending', 'https://a.b', false],
    ['a port', 'https://a.example.org:8443/x', false],
    ['surrounding blanks', ' https://a.example.org ', false],
    ['a line break before the end', 'https://a.example.org\n', false],
    ['the empty text', '', false],
    ['a bare word', 'abc', false],
  ])('%s', (_name, text, expected) => {
    expect(isSubscriptionAddress(text)).toBe(expected);
    expect(NESTED.test(text)).toBe(expected);
  });

  it('accepts exactly what the nested pattern accepts', () => {
    // Short texts built from pieces that matter to either pattern, now and then with a character that
    // neither accepts, from a fixed seed.
    const valid = ['a', 'b0', 'c', '.', '-', '_', '/', 'Z', '.a', '.ab', '.abcdefg'];
    const odd = ['?', ':', ' ', '\n', 'http://', 'https://', 'https:/'];
    let seed = 7;
    const next = () => (seed = (seed * 48271) % 2147483647);
    const pick = (list: string[]) => list[next() % list.length] ?? '';
    let accepted = 0;
    for (let i = 0; i < 20000; i++) {
      let text = '';
      for (let pieces = 1 + (next() % 6); pieces > 0; pieces--) text += pick(next() % 8 === 0 ? odd : valid);
      if (next() % 3 === 0) text = pick(['http://', 'https://']) + text;
      const expected = NESTED.test(text);
      if (expected) accepted++;
      expect(isSubscriptionAddress(text), JSON.stringify(text)).toBe(expected);
    }
    expect(accepted).toBeGreaterThan(1000);
  });

  it('judges a long text that fails', () => {
    const text = 'https://my.nimbra.example.net/account/' + 'a'.repeat(100_000) + '?';
    expect(isSubscriptionAddress(text)).toBe(false);
    expect(isSubscriptionAddress(text.slice(0, -1))).toBe(true);
  });
});

describe('isAccountId', () => {
  it.each([
    ['lower case', '3f2a9c1e-0b7d-4e5f-8a6b-1c2d3e4f5a6b', true],
    ['upper case', '3F2A9C1E-0B7D-4E5F-8A6B-1C2D3E4F5A6B', true],
    ['a letter beyond f', '3f2a9c1e-0b7d-4e5f-8a6b-1c2d3e4f5a6g', false],
    ['a group too short', '3f2a9c1e-0b7d-4e5f-8a6b-1c2d3e4f5a6', false],
    ['surrounding blanks', ' 3f2a9c1e-0b7d-4e5f-8a6b-1c2d3e4f5a6b', false],
  ])('%s', (_name, text, expected) => {
    expect(isAccountId(text)).toBe(expected);
  });
});
