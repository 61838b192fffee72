// A bridge that records every call and answers from a table the test fills in. A held command's calls
// wait until the test settles them, so tests can answer in any order.
import type { CommandArgs, NimbraBridge } from '../bridge';

export interface Call {
  name: string;
  args: CommandArgs;
}

type Responder = (args: CommandArgs) => unknown;

interface Pending {
  call: Call;
  resolve: (value: unknown) => void;
  reject: (error: unknown) => void;
}

class Failure {
  readonly error: unknown;
  constructor(error: unknown) {
    this.error = error;
  }
}

export class FakeBridge implements NimbraBridge {
  readonly calls: Call[] = [];
  dataDir: unknown = '/home/user/.local/share/com.nimbra.dev';
  private readonly responders = new Map<string, Responder>();
  private readonly heldNames = new Set<string>();
  private readonly pending: Pending[] = [];

  static install(): FakeBridge {
    const fake = new FakeBridge();
    window.__NIMBRA__ = fake;
    return fake;
  }

  // Answers every later call of the command with the value (a fresh copy each time).
  answer(name: string, value: unknown): this {
    this.responders.set(name, () => structuredClone(value));
    return this;
  }

  // Answers calls of the command with the values in turn; the last one repeats.
  answerInTurn(name: string, ...values: unknown[]): this {
    let next = 0;
    this.responders.set(name, () => structuredClone(values[Math.min(next++, values.length - 1)]));
    return this;
  }

  // Fails every later call of the command with the error value.
  fail(name: string, error: unknown): this {
    this.responders.set(name, () => new Failure(error));
    return this;
  }

  respond(name: string, responder: Responder): this {
    this.responders.set(name, responder);
    return this;
  }

  // Keeps calls of the command waiting until settle() answers them.
  hold(...names: string[]): this {
    for (const name of names) this.heldNames.add(name);
    return this;
  }

  // Answers the oldest waiting call of the command.
  settle(name: string, outcome: { ok: unknown } | { err: unknown }): void {
    const index = this.pending.findIndex((entry) => entry.call.name === name);
    if (index < 0) throw new Error(`no waiting call of ${name}`);
    const [entry] = this.pending.splice(index, 1);
    if (!entry) return;
    if ('ok' in outcome) entry.resolve(outcome.ok);
    else entry.reject(outcome.err);
  }

  waiting(): string[] {
    return this.pending.map((entry) => entry.call.name);
  }

  names(): string[] {
    return this.calls.map((call) => call.name);
  }

  callsOf(name: string): CommandArgs[] {
    return this.calls.filter((call) => call.name === name).map((call) => call.args);
  }

  invoke(name: string, args: CommandArgs): Promise<unknown> {
    const call = { name, args: structuredClone(args) };
    this.calls.push(call);
    if (this.heldNames.has(name)) {
      return new Promise((resolve, reject) => this.pending.push({ call, resolve, reject }));
    }
    try {
      const answer = this.responders.get(name)?.(args) ?? null;
      return answer instanceof Failure ? Promise.reject(answer.error) : Promise.resolve(answer);
    } catch (error) {
      return Promise.reject(error);
    }
  }

  appDataDir(): Promise<string> {
    if (this.heldNames.has('appDataDir')) {
      return new Promise((resolve, reject) =>
        this.pending.push({ call: { name: 'appDataDir', args: {} }, resolve: resolve as (v: unknown) => void, reject }),
      );
    }
    return this.dataDir instanceof Failure ? Promise.reject(this.dataDir.error) : Promise.resolve(this.dataDir as string);
  }

  failDataDir(error: unknown): void {
    this.dataDir = new Failure(error);
  }
}
