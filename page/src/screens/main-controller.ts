// The main screen's state and step lists. The step lists are asynchronous and read the state as it is
// when each answer arrives, so the state lives here rather than in render closures.
import { invoke } from '../bridge';
import { loadAnew } from '../reload';
import {
  asServerList,
  isAutoOption,
  isExpiryEntry,
  listOptions,
  optionOf,
  type ListOption,
  type Server,
} from '../servers';
import {
  CALL_ERROR,
  FETCH_ERROR,
  FIRST_START_ALERT,
  NOT_SUPPORTED_MESSAGE,
  START_FAILED_MESSAGE,
  UPDATED_MESSAGE,
} from './main-texts';

// The server name that "start" receives in auto mode.
export const LOAD_BALANCE = 'LoadBalance';

// Hidden key sequence: press "t" at least five times, then "1" switches TUN mode on and "0" off.
export const TUN_KEY = 't';
export const TUN_MIN_PRESSES = 5;
export const TUN_ON_DIGIT = '1';
export const TUN_OFF_DIGIT = '0';

const MESSAGE_SHOWN_MS = 5000;

export interface Box {
  text: string;
  shown: boolean;
}

export interface MainState {
  entries: Server[];
  ready: boolean;
  connected: boolean;
  chosen: ListOption | null;
  autoMode: boolean;
  autoSupport: boolean;
  update: boolean;
  message: Box;
  error: Box;
  logoutQuestion: boolean;
  advanced: boolean;
  listOpen: boolean;
  shown: ListOption | null;
}

const HIDDEN: Box = { text: '', shown: false };

const INITIAL: MainState = {
  entries: [],
  ready: false,
  connected: false,
  chosen: null,
  autoMode: false,
  autoSupport: false,
  update: false,
  message: HIDDEN,
  error: HIDDEN,
  logoutQuestion: false,
  advanced: false,
  listOpen: false,
  shown: null,
};

const ignore = () => undefined;

export class MainController {
  state: MainState = INITIAL;
  private keyCount = 0;
  private messageTimer: ReturnType<typeof setTimeout> | undefined;
  private disposed = false;
  private readonly onChange: () => void;

  constructor(onChange: () => void) {
    this.onChange = onChange;
  }

  // Sends the four start-up calls together and handles each answer as it comes.
  start(): void {
    invoke('get_new').then((first) => {
      if (first === true) window.alert(FIRST_START_ALERT);
    }, ignore);
    invoke('check_auto_support').then((supported) => this.set({ autoSupport: supported === true }), ignore);
    invoke('is_clash').then(
      (clash) => this.loadServers(clash === true),
      (error: unknown) => console.error(FETCH_ERROR, error),
    );
    invoke('check_update_required').then((newer) => {
      if (newer === true) this.set({ update: true });
    }, ignore);
  }

  dispose(): void {
    this.disposed = true;
    clearTimeout(this.messageTimer);
  }

  options(): ListOption[] {
    return listOptions(this.state.entries, this.state.autoSupport);
  }

  async refreshList(): Promise<void> {
    this.set({ ready: false });
    try {
      await invoke('stop');
      this.set({ connected: false });
      this.set({ entries: fresh(await invoke('get_servers')) });
    } catch (error) {
      console.error(FETCH_ERROR, error);
    }
    this.set({ ready: true });
  }

  async testList(timeout: number): Promise<void> {
    this.set({ ready: false });
    try {
      this.set({ entries: fresh(await invoke('test_servers', { timeout })) });
    } catch (error) {
      console.error(FETCH_ERROR, error);
    }
    this.set({ ready: true });
  }

  async pressPower(): Promise<void> {
    const { ready, autoMode, connected, chosen, entries } = this.state;
    if (!ready) return;
    if (autoMode) {
      this.set({ connected: !connected });
      await logErrors(connected ? disconnect() : connectLoadBalance());
      return;
    }
    const entry = chosen && entries.find((candidate) => candidate.id === chosen.value);
    if (!entry || isExpiryEntry(entry)) {
      this.openList();
      return;
    }
    const wasRunning = entry.isRunning === true;
    this.set({ connected: !connected });
    entry.isRunning = !wasRunning;
    if (wasRunning) await logErrors(disconnect());
    else await this.startServer(entry, true);
  }

  toggleList(): void {
    if (this.state.listOpen) this.set({ listOpen: false });
    else this.openList();
  }

  async choose(option: ListOption): Promise<void> {
    this.set({ shown: option, listOpen: false });
    if (!this.state.ready) return;
    if (isAutoOption(option)) {
      await logErrors(this.chooseAuto());
      return;
    }
    this.set({ chosen: option });
    const entry = this.state.entries.find((candidate) => candidate.id === option.value);
    if (!entry) return;
    try {
      await invoke('set_selected_server', { server: entry.domain });
      await disconnect();
    } catch (error) {
      console.error(CALL_ERROR, error);
      return;
    }
    this.set({ connected: true });
    // The chosen server is being started, so it counts as running whatever it was before; inverting
    // here would let a second choice of the same server leave the power button out of step.
    entry.isRunning = true;
    await this.startServer(entry, false);
  }

  async refreshSubscription(): Promise<void> {
    this.set({ connected: false });
    try {
      await invoke('update_sub');
    } catch {
      return;
    }
    await this.refreshList();
    await this.testList(1);
    this.showMessage(UPDATED_MESSAGE, true);
  }

  async testSpeed(): Promise<void> {
    await this.testList(5);
    this.set({ ready: true });
  }

  keyPressed(key: string): void {
    if (key.toLowerCase() === TUN_KEY) {
      this.keyCount += 1;
      return;
    }
    if (this.keyCount < TUN_MIN_PRESSES) return;
    if (key !== TUN_ON_DIGIT && key !== TUN_OFF_DIGIT) return;
    const on = key === TUN_ON_DIGIT;
    this.keyCount = 0;
    invoke(on ? 'enable_tun' : 'disable_tun').catch(ignore);
    this.set({ advanced: on });
  }

  askLogout(shown: boolean): void {
    this.set({ logoutQuestion: shown });
  }

  // Forgets the subscription, then loads the entry screen anew once the back end has done so.
  async logOut(): Promise<void> {
    await invoke('clear').catch(ignore);
    loadAnew('/');
  }

  closeMessage(): void {
    clearTimeout(this.messageTimer);
    this.set({ message: HIDDEN });
  }

  closeError(): void {
    this.set({ error: HIDDEN });
  }

  hideUpdate(): void {
    this.set({ update: false });
  }

  private async loadServers(autoMode: boolean): Promise<void> {
    this.set({ autoMode });
    await this.refreshList();
    await this.testList(1);
    if (this.state.entries.length > 0) await this.preselect();
  }

  // Shows the last selected server in the closed row; the chosen option stays unset.
  private async preselect(): Promise<void> {
    try {
      const selected = await invoke('get_selected_server');
      const entry = this.state.entries.find((candidate) => candidate.domain === selected);
      if (entry) this.set({ shown: optionOf(entry) });
    } catch (error) {
      console.error(FETCH_ERROR, error);
    }
  }

  private async chooseAuto(): Promise<void> {
    await disconnect();
    await invoke('enable_clash');
    this.set({ autoMode: true, connected: true });
    await connectLoadBalance();
  }

  private async startServer(entry: Server, askSupport: boolean): Promise<void> {
    let started: boolean;
    try {
      started = (await invoke('start', { server: entry.domain })) === true;
    } catch {
      started = false;
    }
    if (!started) {
      entry.isRunning = false;
      this.set({ connected: false, error: { text: START_FAILED_MESSAGE, shown: true } });
      return;
    }
    try {
      if (askSupport && (await invoke('is_supported')) !== true) {
        this.showMessage(NOT_SUPPORTED_MESSAGE, false);
        return;
      }
      await invoke('set_proxy');
    } catch (error) {
      console.error(CALL_ERROR, error);
    }
  }

  private openList(): void {
    if (this.state.entries.length > 0 && this.options().length > 0) this.set({ listOpen: true });
  }

  private showMessage(text: string, hidesItself: boolean): void {
    clearTimeout(this.messageTimer);
    this.set({ message: { text, shown: true } });
    if (hidesItself) this.messageTimer = setTimeout(() => this.set({ message: HIDDEN }), MESSAGE_SHOWN_MS);
  }

  private set(patch: Partial<MainState>): void {
    this.state = { ...this.state, ...patch };
    if (!this.disposed) this.onChange();
  }
}

// A freshly answered list: no server is marked as running.
function fresh(answer: unknown): Server[] {
  return asServerList(answer).map((entry) => ({ ...entry, isRunning: false }));
}

async function disconnect(): Promise<void> {
  await invoke('stop');
  await invoke('unset_proxy');
}

async function connectLoadBalance(): Promise<void> {
  await invoke('start', { server: LOAD_BALANCE });
  await invoke('set_proxy');
}

async function logErrors(steps: Promise<void>): Promise<void> {
  try {
    await steps;
  } catch (error) {
    console.error(CALL_ERROR, error);
  }
}
