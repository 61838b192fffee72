import { act, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeEach, describe, expect, it } from 'vitest';
import { maker } from '../maker';
import { FakeBridge } from '../test/fake-bridge';
import { renderAt } from '../test/render';
import { SettingsScreen } from './SettingsScreen';

const UUID = '3f2a9c1e-0b7d-4e5f-8a6b-1c2d3e4f5a6b';
const LINK_1 = 'trojan://secret@one.example.org:443#One';
const LINK_2 = 'vless://id@two.example.org:443#Two';
let fake: FakeBridge;

const flush = () => act(() => new Promise<void>((resolve) => setTimeout(resolve, 0)));

async function shown() {
  renderAt('/settings', <SettingsScreen />);
  await flush();
  fake.calls.length = 0;
}

const button = (name: string) => screen.getByRole('button', { name });

beforeEach(() => {
  fake = FakeBridge.install()
    .answer('get_logs', '')
    .answer('get_sub', 'https://sub.example.org/s/1')
    .answer('get_manual_servers', []);
});

describe('settings screen shown', () => {
  it('asks for everything together and fills in each answer as it comes', async () => {
    fake.hold('get_logs', 'get_sub', 'appDataDir', 'get_manual_servers');
    renderAt('/settings', <SettingsScreen />);
    expect(fake.names()).toEqual(['get_logs', 'get_sub', 'get_manual_servers']);
    expect(fake.waiting()).toEqual(['get_logs', 'get_sub', 'appDataDir', 'get_manual_servers']);
    expect(screen.getByText('App Folder:', { exact: false }).textContent).toBe('App Folder: /');

    fake.settle('get_manual_servers', { ok: [LINK_1] });
    await flush();
    expect(screen.getByText(LINK_1)).toBeTruthy();
    fake.settle('appDataDir', { ok: '/data/com.nimbra.dev' });
    await flush();
    expect(screen.getByText('/data/com.nimbra.dev').tagName).toBe('B');
    fake.settle('get_sub', { ok: 'https://sub.example.org/s/1' });
    await flush();
    expect(screen.getByText('https://sub.example.org/s/1').tagName).toBe('I');
    fake.settle('get_logs', { ok: 'first line\nsecond line' });
    await flush();
    await userEvent.click(screen.getByRole('tab', { name: 'Logs' }));
    expect(screen.getByText('second line')).toBeTruthy();
  });

  it('keeps the initial values where calls fail', async () => {
    fake.fail('get_logs', 'ERROR: Could not read logs: gone').fail('get_sub', false).fail('get_manual_servers', 'x');
    fake.failDataDir('no folder');
    await shown();
    expect(screen.getByText('App Folder:', { exact: false }).textContent).toBe('App Folder: /');
    expect(screen.getByText('Manual Subscription')).toBeTruthy();
    expect(screen.getByText('No servers added').tagName).toBe('I');
    await userEvent.click(screen.getByRole('tab', { name: 'Logs' }));
    expect(screen.getByRole('list', { name: 'Log' }).children).toHaveLength(0);
  });

  it('shows pasted subscription text as "Manual Subscription"', async () => {
    fake.answer('get_sub', 'dHJvamFuOi8vcEBoOjE=');
    await shown();
    expect(screen.getByText('Manual Subscription')).toBeTruthy();
    expect(screen.queryByText('dHJvamFuOi8vcEBoOjE=')).toBeNull();
  });
});

describe('Save', () => {
  async function save(text: string) {
    await shown();
    await userEvent.click(button('Edit'));
    expect(screen.queryByRole('button', { name: 'Edit' })).toBeNull();
    await userEvent.type(screen.getByPlaceholderText(maker.accountPlaceholder), text);
    await userEvent.click(button('Save'));
    await flush();
  }

  it.each([
    ['an address the import accepts', 'https://sub.example.org/s/2', { ok: true }, 'Subscription saved successfully'],
    ['an address whose import fails', 'https://sub.example.org/s/2', { err: false }, 'Failed to save subscription'],
    ['a bare account id, sent without the base', UUID, { err: false }, 'Failed to save subscription'],
    ['an answer other than true', 'https://sub.example.org/s/2', { ok: 'saved' }, 'Failed to save subscription'],
  ])('%s: clear, add_sub, then the alert', async (_name, text, outcome, alerted) => {
    fake.respond('add_sub', () => ('ok' in outcome ? outcome.ok : Promise.reject(outcome.err)));
    await save(text);
    expect(fake.calls).toEqual([
      { name: 'clear', args: {} },
      { name: 'add_sub', args: { sub: text } },
    ]);
    expect(window.alert).toHaveBeenCalledExactlyOnceWith(alerted);
  });

  it.each([
    ['a bare word', 'abc'],
    ['an address with a query part', 'https://sub.example.org/s?x=1'],
    ['an address with a leading blank', ' https://sub.example.org/s/2'],
  ])('refuses %s before anything is cleared', async (_name, text) => {
    await save(text);
    expect(fake.calls).toEqual([]);
    expect(window.alert).toHaveBeenCalledExactlyOnceWith('Invalid subscription');
  });

  it('ends without add_sub or alert when clear fails', async () => {
    fake.fail('clear', 'busy');
    await save('https://sub.example.org/s/2');
    expect(fake.names()).toEqual(['clear']);
    expect(window.alert).not.toHaveBeenCalled();
  });

  it('waits for clear before add_sub', async () => {
    fake.hold('clear').answer('add_sub', true);
    await save('https://sub.example.org/s/2');
    expect(fake.names()).toEqual(['clear']);
    fake.settle('clear', { ok: null });
    await flush();
    expect(fake.names()).toEqual(['clear', 'add_sub']);
  });
});

describe('hand-added links', () => {
  it('sends the untouched field "/" with Add and shows nothing', async () => {
    await shown();
    await userEvent.click(button('Add'));
    await flush();
    expect(fake.calls).toEqual([{ name: 'add_server', args: { s: '/' } }]);
    expect(window.alert).not.toHaveBeenCalled();
  });

  it('sends the typed link untrimmed', async () => {
    fake.fail('add_server', 'ERROR: Could not add server');
    await shown();
    const field = screen.getByRole('textbox', { name: 'New server link' });
    expect(field.getAttribute('placeholder')).toBe(maker.linkPlaceholder);
    await userEvent.clear(field);
    await userEvent.type(field, ` ${LINK_1} `);
    await userEvent.click(button('Add'));
    await flush();
    expect(fake.calls).toEqual([{ name: 'add_server', args: { s: ` ${LINK_1} ` } }]);
    expect(window.alert).not.toHaveBeenCalled();
  });

  it('deletes by position, alerts and reads the list again', async () => {
    fake.answerInTurn('get_manual_servers', [LINK_1, LINK_2], [LINK_2], []);
    await shown();
    await userEvent.click(screen.getAllByRole('button', { name: 'Delete' })[0] as HTMLElement);
    await flush();
    expect(fake.calls).toEqual([
      { name: 'delete_manual_server', args: { server: 0 } },
      { name: 'get_manual_servers', args: {} },
    ]);
    expect(window.alert).toHaveBeenCalledWith('Server deleted successfully');
    expect(screen.queryByText(LINK_1)).toBeNull();
    expect(screen.getByText(LINK_2)).toBeTruthy();

    await userEvent.click(button('Delete'));
    await flush();
    expect(fake.callsOf('delete_manual_server')).toEqual([{ server: 0 }, { server: 0 }]);
    expect(screen.getByText('No servers added')).toBeTruthy();
  });

  it('ends without a message when the deletion fails', async () => {
    fake.answer('get_manual_servers', [LINK_1]).fail('delete_manual_server', 'Index out of range');
    await shown();
    await userEvent.click(button('Delete'));
    await flush();
    expect(fake.names()).toEqual(['delete_manual_server']);
    expect(window.alert).not.toHaveBeenCalled();
  });
});

describe('tabs', () => {
  it('numbers the log lines and reads the log again with ⟳', async () => {
    fake.answer('get_logs', '[00:00:00.001] (1a) INFO   Getting servers\n  indented');
    await shown();
    await userEvent.click(screen.getByRole('tab', { name: 'Logs' }));
    const lines = () =>
      [...screen.getByRole('list', { name: 'Log' }).children].map((line) => [
        line.querySelector('.line-number')?.textContent,
        line.querySelector('.line-text')?.textContent,
      ]);
    expect(lines()).toEqual([
      ['1', '[00:00:00.001] (1a) INFO   Getting servers'],
      ['2', '  indented'],
    ]);

    fake.answer('get_logs', 'new line');
    await userEvent.click(button('Reload logs'));
    await waitFor(() => expect(lines()).toEqual([['1', 'new line']]));

    fake.fail('get_logs', 'ERROR: Could not read logs: gone');
    await userEvent.click(button('Reload logs'));
    await flush();
    expect(lines()).toEqual([['1', 'new line']]);
  });

  it('shows the version on Info and marks the active tab', async () => {
    await shown();
    expect(screen.getByRole('tab', { name: 'Settings' }).getAttribute('aria-selected')).toBe('true');
    await userEvent.click(screen.getByRole('tab', { name: 'Info' }));
    expect(screen.getByRole('heading', { name: 'Version v0.2.3' })).toBeTruthy();
    expect(screen.getByRole('tab', { name: 'Info' }).className).toBe('tab active');
    expect(screen.getByRole('tab', { name: 'Settings' }).className).toBe('tab');
  });
});
