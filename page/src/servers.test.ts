import { describe, expect, it } from 'vitest';
import { AUTO_OPTION, closedRowLabel, expiryText, latencyColour, latencyLabel, listOptions } from './servers';
import { EXPIRY, server } from './test/servers-fixture';

describe('latency', () => {
  it.each([
    [-1, '', '#949494'],
    [0, '... ms', '#949494'],
    [1, '1 ms', '#98c379'],
    [200, '200 ms', '#98c379'],
    [201, '201 ms', '#d19a56'],
    [400, '400 ms', '#d19a56'],
    [401, '401 ms', '#e06253'],
    [32767, '32767 ms', '#e06253'],
  ])('speed %i reads "%s" in %s', (speed, label, colour) => {
    expect(latencyLabel(speed)).toBe(label);
    expect(latencyColour(speed)).toBe(colour);
  });
});

describe('closedRowLabel', () => {
  const tested = [server(0, 'A', 'a.test', 0), server(1, 'B', 'b.test', 120)];
  it.each([
    ['the shown option wins', { value: 0, label: 'A', speed: 0 }, tested, 'A'],
    ['some speed above 0', null, tested, 'Select a server'],
    ['only untested or failed speeds', null, [server(0, 'A', 'a.test', 0), server(1, 'B', 'b.test', -1)], 'Testing speed...'],
    ['an empty list', null, [], 'No servers'],
  ])('%s', (_name, shown, entries, expected) => {
    expect(closedRowLabel(shown, entries)).toBe(expected);
  });
});

describe('listOptions', () => {
  const entries = [server(0, 'A', 'a.test', 10), EXPIRY(1), server(2, 'C', 'c.test', 20)];
  it('leaves out the expiry entry and keeps the order', () => {
    expect(listOptions(entries, false)).toEqual([
      { value: 0, label: 'A', speed: 10 },
      { value: 2, label: 'C', speed: 20 },
    ]);
  });
  it('puts the auto option first while the subscription offers it', () => {
    expect(listOptions(entries, true)[0]).toBe(AUTO_OPTION);
    expect(AUTO_OPTION).toEqual({ label: '🚀 Auto select', speed: 0 });
  });
});

describe('expiryText', () => {
  const today = new Date(2026, 2, 7);
  it.each([
    ['the expiry entry names it', [server(0, 'A', 'a.test'), EXPIRY(1, 'till 01.02.2030')], 'till 01.02.2030'],
    ['no expiry entry: today, day and month in two digits', [server(0, 'A', 'a.test')], '07.03.2026'],
    ['an expiry entry without name: today', [EXPIRY(0, '')], '07.03.2026'],
  ])('%s', (_name, entries, expected) => {
    expect(expiryText(entries, today)).toBe(expected);
  });
});
