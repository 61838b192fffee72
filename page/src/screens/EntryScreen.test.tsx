import { screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeEach, describe, expect, it } from 'vitest';
import { maker } from '../maker';
import { FakeBridge } from '../test/fake-bridge';
import { renderAt } from '../test/render';
import { EntryScreen } from './EntryScreen';

const UUID = '3f2a9c1e-0b7d-4e5f-8a6b-1c2d3e4f5a6b';
let fake: FakeBridge;

beforeEach(() => {
  fake = FakeBridge.install().fail('get_sub', false);
});

async function shown() {
  renderAt('/', <EntryScreen />);
  await waitFor(() => expect(fake.names()).toEqual(['unset_proxy', 'get_sub']));
}

const input = () => screen.getByPlaceholderText(maker.accountPlaceholder);
const activate = () => screen.getByRole('button', { name: 'ACTIVATE' });
const moved = () => screen.findByText('moved to another screen');

describe('entry screen shown', () => {
  it('goes to the main screen when a subscription is stored', async () => {
    fake.answer('get_sub', 'https://sub.example.org/s/1');
    renderAt('/', <EntryScreen />);
    await moved();
    expect(fake.names()).toEqual(['unset_proxy', 'get_sub']);
  });

  it.each([
    ['get_sub fails', (f: FakeBridge) => f.fail('get_sub', false)],
    ['the stored text is blank', (f: FakeBridge) => f.answer('get_sub', '  \n ')],
  ])('stays when %s', async (_name, arrange) => {
    arrange(fake);
    await shown();
    expect(screen.getByRole('heading', { name: 'Nimbra VPN' })).toBeTruthy();
    expect(screen.queryByText('moved to another screen')).toBeNull();
  });

  it('asks for the subscription even when unset_proxy fails', async () => {
    fake.fail('unset_proxy', 'ERROR: Could not open registry key').answer('get_sub', 'https://a.example.org/x');
    renderAt('/', <EntryScreen />);
    await moved();
  });
});

describe('ACTIVATE', () => {
  it.each([
    ['a bare UUID gets the account address base', UUID, maker.accountBase + UUID],
    ['blanks are trimmed before the base is added', ' abc ', maker.accountBase + 'abc'],
    ['an address is trimmed and sent as it is', '  https://sub.example.org/s/Token_1  ', 'https://sub.example.org/s/Token_1'],
  ])('%s', async (_name, typed, sent) => {
    fake.answer('add_sub', true);
    await shown();
    await userEvent.type(input(), typed);
    await userEvent.click(activate());
    await moved();
    expect(fake.callsOf('add_sub')).toEqual([{ sub: sent }]);
  });

  it('submits on Enter', async () => {
    fake.answer('add_sub', true);
    await shown();
    await userEvent.type(input(), `${UUID}{Enter}`);
    await moved();
    expect(fake.callsOf('add_sub')).toHaveLength(1);
  });

  it('refuses a text with a query part without a call', async () => {
    await shown();
    await userEvent.type(input(), 'https://sub.example.org/s?token=1');
    await userEvent.click(activate());
    expect(screen.getByRole('alert').textContent).toBe('Invalid Subscription');
    expect(fake.names()).toEqual(['unset_proxy', 'get_sub']);
  });

  it.each([
    ['answers false', (f: FakeBridge) => f.fail('add_sub', false)],
    ['answers something else than true', (f: FakeBridge) => f.answer('add_sub', 'yes')],
  ])('shows "Invalid Subscription" when add_sub %s, and typing hides it', async (_name, arrange) => {
    arrange(fake);
    await shown();
    await userEvent.type(input(), UUID);
    await userEvent.click(activate());
    expect((await screen.findByRole('alert')).textContent).toBe('Invalid Subscription');
    expect(screen.queryByText('moved to another screen')).toBeNull();
    await userEvent.type(input(), 'x');
    expect(screen.queryByRole('alert')).toBeNull();
  });
});

describe('manual mode', () => {
  async function manualMode() {
    await shown();
    await userEvent.type(input(), 'Manual');
    await userEvent.click(activate());
  }

  it('is reached by typing "Manual" without a call', async () => {
    await manualMode();
    expect(screen.getByPlaceholderText('Manual subscription')).toBeTruthy();
    expect(fake.names()).toEqual(['unset_proxy', 'get_sub']);
  });

  it('sends the trimmed text without a test and goes on when add_sub answers true', async () => {
    fake.answer('add_sub', true);
    await manualMode();
    await userEvent.type(screen.getByPlaceholderText('Manual subscription'), '  dHJvamFuOi8vcEBoOjE=  ');
    await userEvent.click(activate());
    await moved();
    expect(fake.callsOf('add_sub')).toEqual([{ sub: 'dHJvamFuOi8vcEBoOjE=' }]);
  });

  it('keeps the word that switched to it until the first edit', async () => {
    fake.answer('add_sub', true);
    await manualMode();
    await userEvent.click(activate());
    await moved();
    expect(fake.callsOf('add_sub')).toEqual([{ sub: 'Manual' }]);
  });

  it('shows nothing when add_sub fails', async () => {
    fake.fail('add_sub', false);
    await manualMode();
    await userEvent.type(screen.getByPlaceholderText('Manual subscription'), 'abc');
    await userEvent.click(activate());
    await waitFor(() => expect(fake.callsOf('add_sub')).toHaveLength(1));
    expect(screen.queryByRole('alert')).toBeNull();
    expect(screen.getByPlaceholderText('Manual subscription')).toBeTruthy();
  });

  it('starts with an empty area on every entry, so ACTIVATE sends what the area shows', async () => {
    fake.answer('add_sub', true);
    await manualMode();
    await userEvent.type(screen.getByPlaceholderText('Manual subscription'), 'abc');
    await userEvent.click(screen.getByRole('button', { name: 'Back' }));
    await userEvent.clear(input());
    await userEvent.type(input(), 'manual');
    await userEvent.click(activate());
    expect(screen.getByPlaceholderText<HTMLTextAreaElement>('Manual subscription').value).toBe('');
    await userEvent.click(activate());
    await moved();
    expect(fake.callsOf('add_sub')).toEqual([{ sub: 'manual' }]);
  });

  it('returns to the form with "←"', async () => {
    await manualMode();
    await userEvent.click(screen.getByRole('button', { name: 'Back' }));
    expect(input()).toBeTruthy();
  });
});

describe('the heading', () => {
  it('opens the settings window on every tenth click', async () => {
    await shown();
    const heading = screen.getByRole('heading', { name: 'Nimbra VPN' });
    for (let i = 0; i < 9; i++) await userEvent.click(heading);
    expect(fake.callsOf('open_settings')).toHaveLength(0);
    await userEvent.click(heading);
    expect(fake.callsOf('open_settings')).toEqual([{}]);
    for (let i = 0; i < 9; i++) await userEvent.click(heading);
    expect(fake.callsOf('open_settings')).toHaveLength(1);
    await userEvent.click(heading);
    expect(fake.callsOf('open_settings')).toHaveLength(2);
  });
});

describe('links', () => {
  it.each([
    ['Help', maker.helpPage],
    ['Messenger bot', maker.messengerBot],
    ['Community', maker.communityPage],
    ['Try it for free', maker.freeTrialPage],
  ])('%s opens outside the page', async (name, address) => {
    await shown();
    const link = screen.getByRole('link', { name });
    expect(link.getAttribute('href')).toBe(address);
    expect(link.getAttribute('target')).toBe('_blank');
  });
});
