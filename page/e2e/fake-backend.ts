// A back end with the answers of the real one for the commands the page calls, kept in memory and
// recording every call, so a whole journey can be driven and checked from the test.

export interface Call {
  name: string;
  args: Record<string, unknown>;
}

export interface FakeServer {
  id: number;
  name: string;
  domain: string;
  port: number;
  speed: number;
  is_running: boolean;
  country_code: string;
}

type Outcome = { ok: unknown } | { err: unknown };

export const DATA_DIR = '/home/user/.local/share/com.nimbra.dev';

function entry(id: number, name: string, domain: string, speed: number): FakeServer {
  return { country_code: name.slice(0, 2), domain, id, is_running: false, name, port: 443, speed };
}

// The servers that a successful import yields, with the speeds that a connect test measures.
const IMPORTED = [
  entry(0, 'DE Frankfurt', 'de.example.org', 180),
  entry(1, 'NL Amsterdam', 'nl.example.org', 320),
  entry(2, 'Expires 31.12.2031', 'example.com', -1),
];

export class FakeBackend {
  readonly calls: Call[] = [];
  sub = '';
  autoSupport = false;
  clash = false;
  firstStart = true;
  selected = '';
  manual: string[] = [];
  logs = '[00:00:00.002] (1a2b) INFO   Getting servers\n[00:00:00.120] (1a2c) INFO   Testing servers';
  private servers: FakeServer[] = [];

  // The subscriptions that the fake's import accepts.
  readonly importable = new Set<string>();

  subscribe(sub: string): void {
    this.sub = sub;
    this.servers = IMPORTED.map((server) => ({ ...server }));
  }

  names(): string[] {
    return this.calls.map((call) => call.name);
  }

  callsOf(name: string): Record<string, unknown>[] {
    return this.calls.filter((call) => call.name === name).map((call) => call.args);
  }

  since(mark: number): Call[] {
    return this.calls.slice(mark);
  }

  handle = (name: string, args: Record<string, unknown>): Outcome => {
    if (name !== 'app_data_dir') this.calls.push({ name, args });
    const answer = this.answer(name, args);
    return answer;
  };

  private answer(name: string, args: Record<string, unknown>): Outcome {
    switch (name) {
      case 'app_data_dir':
        return { ok: DATA_DIR };
      case 'get_sub':
        return this.sub.length >= 4 ? { ok: this.sub } : { err: false };
      case 'add_sub':
        if (typeof args.sub !== 'string' || !this.importable.has(args.sub)) return { err: false };
        this.subscribe(args.sub);
        return { ok: true };
      case 'update_sub':
        return this.sub ? { ok: true } : { err: false };
      case 'get_new': {
        const first = this.firstStart;
        this.firstStart = false;
        return { ok: first };
      }
      case 'check_auto_support':
        return { ok: this.autoSupport };
      case 'is_clash':
        return { ok: this.clash };
      case 'enable_clash':
        this.clash = true;
        return { ok: null };
      case 'get_servers':
        return { ok: this.servers.map((server) => ({ ...server, speed: 0 })) };
      case 'test_servers':
        return { ok: [...this.servers].sort((a, b) => rank(a.speed) - rank(b.speed)) };
      case 'get_selected_server':
        return { ok: this.selected };
      case 'set_selected_server':
        this.selected = String(args.server);
        return { ok: null };
      case 'start':
      case 'is_supported':
      case 'check_update_required':
        return { ok: name !== 'check_update_required' };
      case 'clear':
        this.sub = '';
        this.servers = [];
        return { ok: null };
      case 'get_manual_servers':
        return { ok: [...this.manual] };
      case 'add_server':
        this.manual.push(String(args.s));
        return { ok: true };
      case 'delete_manual_server': {
        const index = Number(args.server);
        if (!(index < this.manual.length)) return { err: 'Index out of range' };
        this.manual.splice(index, 1);
        return { ok: null };
      }
      case 'get_logs':
        return { ok: this.logs };
      case 'stop':
      case 'set_proxy':
      case 'unset_proxy':
      case 'enable_tun':
      case 'disable_tun':
      case 'open_settings':
        return { ok: null };
      default:
        return { err: `command ${name} not found` };
    }
  }
}

// Fastest first, failed ones last.
function rank(speed: number): number {
  return speed < 0 ? Number.MAX_SAFE_INTEGER : speed;
}
