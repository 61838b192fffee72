// Server entries as the back end lists them, and what the main screen derives from them.

export interface Server {
  id: number;
  name: string;
  domain: string;
  port: number;
  speed: number;
  is_running: boolean;
  country_code: string;
  // What the page last asked of this server; the back end's is_running is never read.
  isRunning?: boolean;
}

export interface ListOption {
  value?: number;
  label: string;
  speed: number;
}

// The back end lists the subscription's expiry as an entry on this domain.
export const EXPIRY_DOMAIN = 'example.com';

export const AUTO_OPTION: ListOption = { label: '🚀 Auto select', speed: 0 };

export function isExpiryEntry(entry: Server): boolean {
  return entry.domain === EXPIRY_DOMAIN;
}

// Any option whose label holds "Auto" is taken as the auto option, a server of that name included.
export function isAutoOption(option: ListOption): boolean {
  return option.label.includes('Auto');
}

export function optionOf(entry: Server): ListOption {
  return { value: entry.id, label: entry.name, speed: entry.speed };
}

// Returns the open list's lines: the auto option when the subscription offers it, then every server.
export function listOptions(entries: readonly Server[], autoSupport: boolean): ListOption[] {
  const servers = entries.filter((entry) => !isExpiryEntry(entry)).map(optionOf);
  return autoSupport ? [AUTO_OPTION, ...servers] : servers;
}

export function closedRowLabel(shown: ListOption | null, entries: readonly Server[]): string {
  if (shown) return shown.label;
  if (entries.some((entry) => entry.speed > 0)) return 'Select a server';
  return entries.length > 0 ? 'Testing speed...' : 'No servers';
}

export function latencyLabel(speed: number): string {
  if (speed < 0) return '';
  return speed === 0 ? '... ms' : `${speed} ms`;
}

export function latencyColour(speed: number): string {
  if (speed >= 1 && speed <= 200) return '#98c379';
  if (speed >= 201 && speed <= 400) return '#d19a56';
  if (speed > 400) return '#e06253';
  return '#949494';
}

function twoDigits(n: number): string {
  return String(n).padStart(2, '0');
}

// Returns the expiry entry's name, or today's local date as dd.mm.yyyy when there is none.
export function expiryText(entries: readonly Server[], today: Date = new Date()): string {
  const name = entries.find(isExpiryEntry)?.name;
  if (name) return name;
  return `${twoDigits(today.getDate())}.${twoDigits(today.getMonth() + 1)}.${today.getFullYear()}`;
}

// Answers that are not a list leave the entries as they were.
export function asServerList(answer: unknown): Server[] {
  if (!Array.isArray(answer)) throw new Error(`not a server list: ${JSON.stringify(answer)}`);
  return answer as Server[];
}
