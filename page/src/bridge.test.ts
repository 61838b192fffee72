import { describe, expect, it } from 'vitest';
import { appDataDir, invoke } from './bridge';
import { FakeBridge } from './test/fake-bridge';

describe('bridge', () => {
  it('passes the command name and an argument object, and the error value through', async () => {
    const fake = FakeBridge.install().answer('get_sub', 'https://a.example.org/x').fail('add_sub', false);
    await expect(invoke('get_sub')).resolves.toBe('https://a.example.org/x');
    await expect(invoke('add_sub', { sub: 'x' })).rejects.toBe(false);
    expect(fake.calls).toEqual([
      { name: 'get_sub', args: {} },
      { name: 'add_sub', args: { sub: 'x' } },
    ]);
  });

  it('fails calls instead of throwing when no bridge is installed', async () => {
    await expect(invoke('stop')).rejects.toThrow('the desktop bridge is not installed');
    await expect(appDataDir()).rejects.toThrow('the desktop bridge is not installed');
  });
});
