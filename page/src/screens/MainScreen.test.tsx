import { act, fireEvent, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { maker } from '../maker';
import { loadAnew } from '../reload';
import type { Server } from '../servers';
import { FakeBridge } from '../test/fake-bridge';
import { renderAt } from '../test/render';
import { EXPIRY, server } from '../test/servers-fixture';
import { MainScreen } from './MainScreen';
import { FIRST_START_ALERT, NOT_SUPPORTED_MESSAGE, START_FAILED_MESSAGE } from './main-texts';

vi.mock('../reload', () => ({ loadAnew: vi.fn() }));

const YELLOW = 'rgb(253, 178, 0)';
const GREEN = 'rgb(57, 216, 54)';
const START_CALLS = ['get_new', 'check_auto_support', 'is_clash', 'check_update_required'];
const LOAD_CALLS = ['stop', 'get_servers', 'test_servers', 'get_selected_server'];

const A = server(0, 'Alpha', 'a.example.org', 0);
const B = server(1, 'Beta', 'b.example.org', 0);
const TESTED = [server(1, 'Beta', 'b.example.org', 150), server(0, 'Alpha', 'a.example.org', 400), EXPIRY(2)];

let fake: FakeBridge;

interface Arrangement {
  entries?: Server[];
  tested?: Server[];
  clash?: boolean;
  autoSupport?: boolean;
  selected?: string;
}

function arrange({ entries = [A, B, EXPIRY(2)], tested = TESTED, clash = false, autoSupport = false, selected = '' }: Arrangement = {}) {
  fake
    .answer('get_new', false)
    .answer('check_auto_support', autoSupport)
    .answer('is_clash', clash)
    .answer('check_update_required', false)
    .answer('get_servers', entries)
    .answer('test_servers', tested)
    .answer('get_selected_server', selected)
    .answer('start', true)
    .answer('is_supported', true);
}

// Lets every answer that is already due arrive.
const flush = () => act(() => new Promise<void>((resolve) => setTimeout(resolve, 0)));

async function shown(arrangement?: Arrangement) {
  if (arrangement) arrange(arrangement);
  renderAt('/home', <MainScreen />);
  await flush();
  fake.calls.length = 0;
}

const power = () => screen.getByRole('button', { name: 'Power' });
const row = () => document.querySelector('.server-row') as HTMLButtonElement;
const options = () => screen.getAllByRole('option');
const optionNamed = (name: string) => screen.getByRole('option', { name: new RegExp(name) });

async function press(element: HTMLElement) {
  await userEvent.click(element);
  await flush();
}

beforeEach(() => {
  fake = FakeBridge.install();
  arrange();
});

afterEach(() => {
  vi.useRealTimers();
});

describe('main screen shown', () => {
  it('sends the four calls together and handles each answer as it comes', async () => {
    fake.hold(...START_CALLS);
    renderAt('/home', <MainScreen />);
    expect(fake.names()).toEqual(START_CALLS);

    fake.settle('check_update_required', { ok: true });
    await flush();
    expect(screen.getByRole('dialog', { name: 'Update' }).textContent).toContain('A new version is available!');

    fake.settle('is_clash', { ok: false });
    await flush();
    expect(fake.names().slice(4)).toEqual(LOAD_CALLS);
    expect(fake.callsOf('test_servers')).toEqual([{ timeout: 1 }]);

    fake.settle('get_new', { ok: true });
    await flush();
    expect(window.alert).toHaveBeenCalledWith(FIRST_START_ALERT);

    fake.settle('check_auto_support', { ok: true });
    await flush();
    await userEvent.click(row());
    expect(options()[0]?.textContent).toBe('🚀 Auto select');
  });

  it('shows the selected server in the closed row without choosing it', async () => {
    await shown({ selected: 'a.example.org' });
    expect(row().textContent).toBe('Alpha');
    await press(power());
    expect(fake.names()).toEqual([]);
    expect(screen.getByRole('listbox')).toBeTruthy();
  });

  it('writes a failed is_clash to the console and stays not ready', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    fake.fail('is_clash', 'boom');
    renderAt('/home', <MainScreen />);
    await flush();
    expect(fake.names()).toEqual(START_CALLS);
    expect(error).toHaveBeenCalledWith('Error fetching servers:', 'boom');
    fake.calls.length = 0;
    await press(power());
    expect(fake.names()).toEqual([]);
    expect(row().textContent).toBe('No servers');
  });

  it('keeps the entries it has when a later refresh and test fail', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await shown();
    fake.answer('update_sub', true).fail('get_servers', 'no servers').fail('test_servers', 'timed out');
    await press(screen.getByRole('button', { name: 'Update subscription' }));
    expect(error).toHaveBeenCalledWith('Error fetching servers:', 'no servers');
    expect(error).toHaveBeenCalledWith('Error fetching servers:', 'timed out');
    await userEvent.click(row());
    expect(options().map((option) => option.querySelector('.server-name')?.textContent)).toEqual(['Beta', 'Alpha']);
  });

  it('does not ask for the selected server when the list is empty', async () => {
    arrange({ entries: [], tested: [], autoSupport: true });
    renderAt('/home', <MainScreen />);
    await flush();
    expect(fake.names()).not.toContain('get_selected_server');
    expect(row().textContent).toBe('No servers');
    await userEvent.click(row());
    expect(screen.queryByRole('listbox')).toBeNull();
  });
});

describe('server list', () => {
  it('shows names and latencies in their colours, without the expiry entry', async () => {
    await shown();
    expect(row().textContent).toBe('Select a server');
    await userEvent.click(row());
    const lines = options().map((option) => {
      const latency = option.querySelector('.latency') as HTMLElement;
      return [option.querySelector('.server-name')?.textContent, latency.textContent, latency.style.color];
    });
    expect(lines).toEqual([
      ['Beta', '150 ms', 'rgb(152, 195, 121)'],
      ['Alpha', '400 ms', 'rgb(209, 154, 86)'],
    ]);
  });

  it('reads "Testing speed..." and "... ms" before any speed is known', async () => {
    await shown({ tested: [A, B] });
    expect(row().textContent).toBe('Testing speed...');
    await userEvent.click(row());
    const latency = options()[0]?.querySelector('.latency') as HTMLElement;
    expect([latency.textContent, latency.style.color]).toEqual(['... ms', 'rgb(148, 148, 148)']);
  });

  it('shows nothing after a failed speed', async () => {
    await shown({ tested: [server(0, 'Alpha', 'a.example.org', -1)] });
    await userEvent.click(row());
    expect(options()[0]?.querySelector('.latency')?.textContent).toBe('');
  });

  it('starts the chosen server and remembers it', async () => {
    await shown();
    await userEvent.click(row());
    await press(optionNamed('Alpha'));
    expect(fake.calls).toEqual([
      { name: 'set_selected_server', args: { server: 'a.example.org' } },
      { name: 'stop', args: {} },
      { name: 'unset_proxy', args: {} },
      { name: 'start', args: { server: 'a.example.org' } },
      { name: 'set_proxy', args: {} },
    ]);
    expect(row().textContent).toBe('Alpha');
    expect(screen.queryByRole('listbox')).toBeNull();
    expect(power().style.backgroundColor).toBe(GREEN);
  });

  it.each([
    ['fails', (f: FakeBridge) => f.fail('start', 'ERROR: Could not spawn xray binary: ')],
    ['answers false', (f: FakeBridge) => f.answer('start', false)],
  ])('shows the error box when start %s', async (_name, failStart) => {
    await shown();
    failStart(fake);
    await userEvent.click(row());
    await press(optionNamed('Alpha'));
    expect(fake.names()).toEqual(['set_selected_server', 'stop', 'unset_proxy', 'start']);
    expect(screen.getByRole('dialog', { name: 'Error' }).textContent).toContain(START_FAILED_MESSAGE);
    expect(power().style.backgroundColor).toBe(YELLOW);

    fake.answer('start', true);
    fake.calls.length = 0;
    await press(power());
    expect(fake.names()).toEqual(['start', 'is_supported', 'set_proxy']);
    await userEvent.click(screen.getByRole('button', { name: 'Close' }));
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('connects in auto mode through the auto option', async () => {
    await shown({ autoSupport: true });
    await userEvent.click(row());
    await press(optionNamed('Auto select'));
    expect(fake.calls).toEqual([
      { name: 'stop', args: {} },
      { name: 'unset_proxy', args: {} },
      { name: 'enable_clash', args: {} },
      { name: 'start', args: { server: 'LoadBalance' } },
      { name: 'set_proxy', args: {} },
    ]);
    expect(power().style.backgroundColor).toBe(GREEN);
  });

  it('takes a server with "Auto" in its name for the auto option', async () => {
    await shown({ tested: [server(0, 'Autobahn 1', 'de.example.org', 90)] });
    await userEvent.click(row());
    await press(optionNamed('Autobahn'));
    expect(fake.names()).toEqual(['stop', 'unset_proxy', 'enable_clash', 'start', 'set_proxy']);
    expect(fake.callsOf('start')).toEqual([{ server: 'LoadBalance' }]);
  });

  it('shows a choice made while a test runs but calls nothing', async () => {
    await shown();
    fake.hold('test_servers');
    await userEvent.click(screen.getByRole('button', { name: 'Test speed' }));
    await userEvent.click(row());
    await press(optionNamed('Alpha'));
    expect(row().textContent).toBe('Alpha');
    expect(fake.names()).toEqual(['test_servers']);
    await press(power());
    expect(fake.names()).toEqual(['test_servers']);
  });
});

describe('power button', () => {
  async function chosen(name: string) {
    await userEvent.click(row());
    await press(optionNamed(name));
    fake.calls.length = 0;
  }

  it('opens the list while no server is chosen', async () => {
    await shown();
    await press(power());
    expect(screen.getByRole('listbox')).toBeTruthy();
    expect(fake.names()).toEqual([]);
  });

  it('disconnects after a successful start and connects again', async () => {
    await shown();
    await chosen('Alpha');
    await press(power());
    expect(fake.names()).toEqual(['stop', 'unset_proxy']);
    expect(power().style.backgroundColor).toBe(YELLOW);
    fake.calls.length = 0;
    await press(power());
    expect(fake.calls).toEqual([
      { name: 'start', args: { server: 'a.example.org' } },
      { name: 'is_supported', args: {} },
      { name: 'set_proxy', args: {} },
    ]);
    expect(power().style.backgroundColor).toBe(GREEN);
  });

  it('disconnects after the same server was chosen twice', async () => {
    await shown();
    await chosen('Alpha');
    await chosen('Alpha');
    await press(power());
    expect(fake.names()).toEqual(['stop', 'unset_proxy']);
    expect(power().style.backgroundColor).toBe(YELLOW);
  });

  it('asks to set the proxy by hand when the system is not supported', async () => {
    await shown();
    await chosen('Alpha');
    await press(power());
    fake.answer('is_supported', false);
    fake.calls.length = 0;
    await press(power());
    expect(fake.names()).toEqual(['start', 'is_supported']);
    expect(screen.getByRole('dialog', { name: 'Message' }).textContent).toContain(NOT_SUPPORTED_MESSAGE);
  });

  it('writes a failed stop to the console', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await shown();
    await chosen('Alpha');
    fake.fail('stop', 'stuck');
    await press(power());
    expect(fake.names()).toEqual(['stop']);
    expect(error).toHaveBeenCalledWith('Error:', 'stuck');
  });

  it('sends LoadBalance in auto mode, without is_supported', async () => {
    await shown({ clash: true });
    await press(power());
    expect(fake.calls).toEqual([
      { name: 'start', args: { server: 'LoadBalance' } },
      { name: 'set_proxy', args: {} },
    ]);
    fake.calls.length = 0;
    await press(power());
    expect(fake.names()).toEqual(['stop', 'unset_proxy']);
  });

  it.each([
    ['another server at that id: it starts that one', [server(0, 'Gamma', 'g.example.org', 80)], 'start'],
    ['the expiry entry at that id: it opens the list', [EXPIRY(0), server(1, 'Gamma', 'g.example.org', 80)], 'list'],
    ['nothing at that id: it opens the list', [server(5, 'Gamma', 'g.example.org', 80)], 'list'],
  ])('keeps the chosen id across a refresh; %s', async (_name, refreshed, outcome) => {
    await shown();
    await chosen('Alpha');
    fake.answer('update_sub', true).answer('get_servers', refreshed).answer('test_servers', refreshed);
    await press(screen.getByRole('button', { name: 'Update subscription' }));
    expect(power().style.backgroundColor).toBe(YELLOW);
    fake.calls.length = 0;
    await press(power());
    if (outcome === 'start') {
      expect(fake.callsOf('start')).toEqual([{ server: 'g.example.org' }]);
    } else {
      expect(fake.names()).toEqual([]);
      expect(screen.getByRole('listbox')).toBeTruthy();
    }
  });
});

describe('menu icons', () => {
  it('updates the subscription and hides the message after 5 seconds', async () => {
    await shown();
    vi.useFakeTimers();
    fake.answer('update_sub', true);
    fireEvent.click(screen.getByRole('button', { name: 'Update subscription' }));
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(fake.names()).toEqual(['update_sub', 'stop', 'get_servers', 'test_servers']);
    expect(fake.callsOf('test_servers')).toEqual([{ timeout: 1 }]);
    expect(screen.getByRole('dialog', { name: 'Message' }).textContent).toContain('Subscription was successfully updated!');
    await act(() => vi.advanceTimersByTimeAsync(4900));
    expect(screen.queryByRole('dialog', { name: 'Message' })).not.toBeNull();
    await act(() => vi.advanceTimersByTimeAsync(100));
    expect(screen.queryByRole('dialog', { name: 'Message' })).toBeNull();
  });

  it('stops when update_sub fails', async () => {
    await shown();
    fake.fail('update_sub', false);
    await press(screen.getByRole('button', { name: 'Update subscription' }));
    expect(fake.names()).toEqual(['update_sub']);
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('tests the servers with a time-out of 5 seconds', async () => {
    await shown();
    await press(screen.getByRole('button', { name: 'Test speed' }));
    expect(fake.calls).toEqual([{ name: 'test_servers', args: { timeout: 5 } }]);
  });

  it('logs out after the question is answered "Yes"', async () => {
    await shown();
    await userEvent.click(screen.getByRole('button', { name: 'Log out' }));
    const question = screen.getByRole('dialog', { name: 'Log out' });
    expect(question.textContent).toContain('Are you sure you want to log out?');
    await userEvent.click(within(question).getByRole('button', { name: 'No' }));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(fake.names()).toEqual([]);

    await userEvent.click(screen.getByRole('button', { name: 'Log out' }));
    await press(screen.getByRole('button', { name: 'Yes' }));
    expect(fake.names()).toEqual(['clear']);
    expect(loadAnew).toHaveBeenCalledWith('/');
  });

  it('opens the settings window on the tenth click on the name', async () => {
    await shown();
    const name = screen.getByRole('heading', { name: 'Nimbra VPN' });
    for (let i = 0; i < 10; i++) await userEvent.click(name);
    expect(fake.names()).toEqual(['open_settings']);
  });

  it('hides the update box with "Not now" and links the update page', async () => {
    fake.answer('check_update_required', true);
    renderAt('/home', <MainScreen />);
    await flush();
    const box = screen.getByRole('dialog', { name: 'Update' });
    const update = within(box).getByRole('link', { name: 'Update' });
    expect([update.getAttribute('href'), update.getAttribute('target')]).toEqual([maker.updatePage, '_blank']);
    await userEvent.click(within(box).getByRole('button', { name: 'Not now' }));
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});

describe('expiry row', () => {
  it('shows the expiry entry and links the tariffs page', async () => {
    await shown();
    expect(screen.getByText(/^Expires:/).textContent).toBe('Expires: 31.12.2031');
    expect(screen.getByRole('link', { name: 'Tariffs' }).getAttribute('href')).toBe(maker.tariffsPage);
  });

  it("shows today's date without an expiry entry", async () => {
    await shown({ tested: [A] });
    const today = new Date();
    const pad = (n: number) => String(n).padStart(2, '0');
    const expected = `${pad(today.getDate())}.${pad(today.getMonth() + 1)}.${today.getFullYear()}`;
    expect(screen.getByText(/^Expires:/).textContent).toBe(`Expires: ${expected}`);
  });
});

describe('hidden key sequence', () => {
  const keys = (text: string) => userEvent.keyboard(text);

  it.each([
    ['five "t" then "1" switches TUN on', 'ttttt1', ['enable_tun'], true],
    ['then "0" switches it off', 'ttttt1ttttt0', ['enable_tun', 'disable_tun'], false],
    ['upper case counts too', 'TTTTT1', ['enable_tun'], true],
    ['four "t" are not enough', 'tttt1', [], false],
    ['other keys do not count but do not reset', 'ttxtt9t1', ['enable_tun'], true],
    ['a digit resets the count', 'ttttt1tttt0', ['enable_tun'], true],
  ])('%s', async (_name, typed, calls, advanced) => {
    await shown();
    await keys(typed);
    expect(fake.names()).toEqual(calls);
    expect(screen.queryByText('Advanced') !== null).toBe(advanced);
  });
});
