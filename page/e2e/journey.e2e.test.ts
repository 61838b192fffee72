import { mkdirSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import type { BrowserContext, Page } from 'playwright-core';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { DATA_DIR, FakeBackend } from './fake-backend';
import { launch, serve } from './harness.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const DIST = resolve(here, '..', '..', 'dist');
const ARTIFACTS = join(here, '..', 'test-results', 'screenshots');
const ACCOUNT_BASE = 'https://my.nimbra.example.net/account/';
const UUID = '3f2a9c1e-0b7d-4e5f-8a6b-1c2d3e4f5a6b';
const GREEN = 'rgb(57, 216, 54)';
const YELLOW = 'rgb(253, 178, 0)';

let site: Awaited<ReturnType<typeof serve>>;
let browser: Awaited<ReturnType<typeof launch>>;
let context: BrowserContext;
let page: Page;
let backend = new FakeBackend();
const requested: string[] = [];
const failed: string[] = [];
const alerts: string[] = [];

beforeAll(async () => {
  mkdirSync(ARTIFACTS, { recursive: true });
  site = await serve(DIST);
  browser = await launch((name, args) => backend.handle(name, args));
  context = browser.context;
  context.on('request', (request) => requested.push(request.url()));
  context.on('response', (response) => {
    if (response.status() >= 400) failed.push(`${response.status()} ${response.url()}`);
  });
  page = context.pages()[0] ?? (await context.newPage());
  page.on('dialog', (dialog) => {
    alerts.push(dialog.message());
    void dialog.accept();
  });
});

afterAll(async () => {
  await browser?.close();
  await site?.close();
});

beforeEach(() => {
  backend = new FakeBackend();
  alerts.length = 0;
});

async function screenshot(name: string) {
  await page.evaluate(() => document.fonts.ready);
  const path = join(ARTIFACTS, `${name}.png`);
  await page.screenshot({ path });
  console.log(`screenshot: ${path}`);
}

const power = () => page.getByRole('button', { name: 'Power' });
const row = () => page.locator('.server-row');
const colourOf = (selector: string) =>
  page.locator(selector).evaluate((element) => getComputedStyle(element).backgroundColor);

async function homeWithServers(setup: (b: FakeBackend) => void = () => undefined) {
  backend.subscribe('https://sub.example.org/s/1');
  backend.firstStart = false;
  setup(backend);
  await page.goto(`${site.origin}/home`);
  await expect.poll(() => row().textContent()).toBe('Select a server');
}

describe('the page in a browser', () => {
  it('goes from the entry screen to the main screen', async () => {
    backend.importable.add(ACCOUNT_BASE + UUID);
    await page.goto(`${site.origin}/`);
    await page.getByRole('heading', { name: 'Nimbra VPN' }).waitFor();
    await expect.poll(() => backend.names()).toEqual(['unset_proxy', 'get_sub']);
    await screenshot('entry');

    await page.getByPlaceholder(ACCOUNT_BASE, { exact: false }).fill(` ${UUID} `);
    await page.getByRole('button', { name: 'ACTIVATE' }).click();
    await page.waitForURL(`${site.origin}/home`);
    await expect.poll(() => row().textContent()).toBe('Select a server');
    expect(backend.calls[2]).toEqual({ name: 'add_sub', args: { sub: ACCOUNT_BASE + UUID } });
    expect(new Set(backend.names().slice(3, 7))).toEqual(
      new Set(['get_new', 'check_auto_support', 'is_clash', 'check_update_required']),
    );
    expect(backend.names().slice(7)).toEqual(['stop', 'get_servers', 'test_servers', 'get_selected_server']);
    expect(alerts[0]).toMatch(/^⚠️ Attention!/);
    await expect.poll(() => page.getByText(/^Expires:/).textContent()).toBe('Expires: Expires 31.12.2031');
    await screenshot('home');
  });

  it('draws the main screen at its sizes and colours', async () => {
    await homeWithServers();
    const box = await power().boundingBox();
    expect([box?.width, box?.height]).toEqual([150, 150]);
    expect(await colourOf('.power')).toBe(YELLOW);
    const shadow = await page.locator('.power').evaluate((element) => getComputedStyle(element).boxShadow);
    expect(shadow).toBe('rgba(253, 178, 0, 0.3) 0px 0px 0px 15px');
    expect((await row().boundingBox())?.width).toBe(250);
    const name = page.getByRole('heading', { name: 'Nimbra VPN' });
    expect(await name.evaluate((element) => getComputedStyle(element).fontSize)).toBe('36px');
    expect(await page.evaluate(() => document.fonts.check('36px Raleway'))).toBe(true);
    const skyline = await page.locator('.skyline').boundingBox();
    expect([skyline?.y, skyline?.height]).toEqual([650 - 227.5, 227.5]);
  });

  it('connects to a chosen server and disconnects again', async () => {
    await homeWithServers();
    const mark = backend.calls.length;
    await row().click();
    const lines = await page.getByRole('option').allTextContents();
    expect(lines).toEqual(['DE Frankfurt180 ms', 'NL Amsterdam320 ms']);
    await page.getByRole('option', { name: /NL Amsterdam/ }).click();
    await expect.poll(() => colourOf('.power')).toBe(GREEN);
    await expect.poll(() => backend.since(mark)).toEqual([
      { name: 'set_selected_server', args: { server: 'nl.example.org' } },
      { name: 'stop', args: {} },
      { name: 'unset_proxy', args: {} },
      { name: 'start', args: { server: 'nl.example.org' } },
      { name: 'set_proxy', args: {} },
    ]);
    expect(await row().textContent()).toBe('NL Amsterdam');

    const again = backend.calls.length;
    await power().click();
    await expect.poll(() => colourOf('.power')).toBe(YELLOW);
    await expect.poll(() => backend.since(again).map((call) => call.name)).toEqual(['stop', 'unset_proxy']);

    await page.reload();
    await expect.poll(() => row().textContent()).toBe('NL Amsterdam');
  });

  it('connects through the auto option and stays in auto mode', async () => {
    await homeWithServers((b) => (b.autoSupport = true));
    await row().click();
    const mark = backend.calls.length;
    await page.getByRole('option', { name: '🚀 Auto select' }).click();
    await expect.poll(() => backend.since(mark).map((call) => call.name)).toEqual([
      'stop',
      'unset_proxy',
      'enable_clash',
      'start',
      'set_proxy',
    ]);
    expect(backend.callsOf('start')).toEqual([{ server: 'LoadBalance' }]);
    await expect.poll(() => colourOf('.power')).toBe(GREEN);

    await page.reload();
    await expect.poll(() => row().textContent()).toBe('Select a server');
    const after = backend.calls.length;
    await power().click();
    await expect.poll(() => backend.since(after)).toEqual([
      { name: 'start', args: { server: 'LoadBalance' } },
      { name: 'set_proxy', args: {} },
    ]);
  });

  it('logs out to the entry screen', async () => {
    await homeWithServers();
    await page.getByRole('button', { name: 'Log out' }).click();
    await page.getByRole('button', { name: 'Yes' }).click();
    await page.getByRole('button', { name: 'ACTIVATE' }).waitFor();
    expect(page.url()).toBe(`${site.origin}/`);
    const fromClear = () => backend.names().slice(backend.names().lastIndexOf('clear'));
    await expect.poll(fromClear).toEqual(['clear', 'unset_proxy', 'get_sub']);
  });

  it('judges a long text that fails the subscription check', async () => {
    await page.goto(`${site.origin}/`);
    await page.getByPlaceholder(ACCOUNT_BASE, { exact: false }).fill(`${ACCOUNT_BASE}${'a'.repeat(100_000)}?`);
    await page.getByRole('button', { name: 'ACTIVATE' }).click();
    await page.getByRole('alert').getByText('Invalid Subscription').waitFor({ timeout: 5000 });
    expect(backend.names()).not.toContain('add_sub');
  });

  it('saves, adds and deletes on the settings screen', async () => {
    backend.sub = 'https://sub.example.org/s/1';
    backend.manual = ['trojan://p@one.example.org:443#One', 'trojan://p@two.example.org:443#Two'];
    backend.importable.add('https://sub.example.org/s/2');
    await page.goto(`${site.origin}/settings`);
    await page.getByText(DATA_DIR).waitFor();
    await page.getByText('https://sub.example.org/s/1').waitFor();
    await screenshot('settings');

    await page.getByRole('button', { name: 'Edit' }).click();
    const editor = page.getByRole('textbox', { name: 'New subscription' });
    await editor.fill('abc');
    let mark = backend.calls.length;
    await page.getByRole('button', { name: 'Save' }).click();
    await expect.poll(() => alerts).toEqual(['Invalid subscription']);
    expect(backend.since(mark)).toEqual([]);

    await editor.fill('https://sub.example.org/s/2');
    await page.getByRole('button', { name: 'Save' }).click();
    await expect.poll(() => alerts.at(-1)).toBe('Subscription saved successfully');
    expect(backend.since(mark)).toEqual([
      { name: 'clear', args: {} },
      { name: 'add_sub', args: { sub: 'https://sub.example.org/s/2' } },
    ]);

    mark = backend.calls.length;
    await page.getByRole('textbox', { name: 'New server link' }).fill('vless://id@three.example.org:443#Three');
    await page.getByRole('button', { name: 'Add' }).click();
    await expect.poll(() => backend.since(mark)).toEqual([
      { name: 'add_server', args: { s: 'vless://id@three.example.org:443#Three' } },
    ]);

    mark = backend.calls.length;
    await page.getByRole('button', { name: 'Delete' }).first().click();
    await expect.poll(() => alerts.at(-1)).toBe('Server deleted successfully');
    await page.getByText('trojan://p@one.example.org:443#One').waitFor({ state: 'detached' });
    expect(backend.since(mark).map((call) => call.name)).toEqual(['delete_manual_server', 'get_manual_servers']);
    expect(await page.locator('.link-text').allTextContents()).toEqual([
      'trojan://p@two.example.org:443#Two',
      'vless://id@three.example.org:443#Three',
    ]);

    await page.getByRole('tab', { name: 'Logs' }).click();
    expect(await page.locator('.line-number').allTextContents()).toEqual(['1', '2']);
    await screenshot('settings-logs');
  });

  it('made no request outside its own origin, and every request found its file', () => {
    expect(requested).toContain(`${site.origin}/shanghai.png`);
    expect(failed).toEqual([]);
    const outside = requested.filter((url) => !url.startsWith(`${site.origin}/`) && !url.startsWith('data:'));
    expect(outside).toEqual([]);
  });
});
