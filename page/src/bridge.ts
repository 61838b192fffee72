// The page's only road to the back end: the bridge that the shell installs as window.__NIMBRA__ before
// the page's script runs.

export type Command =
  | 'start'
  | 'stop'
  | 'set_proxy'
  | 'unset_proxy'
  | 'is_clash'
  | 'enable_clash'
  | 'enable_tun'
  | 'disable_tun'
  | 'check_auto_support'
  | 'get_servers'
  | 'test_servers'
  | 'add_sub'
  | 'get_sub'
  | 'update_sub'
  | 'add_server'
  | 'set_selected_server'
  | 'get_selected_server'
  | 'get_manual_servers'
  | 'delete_manual_server'
  | 'check_update_required'
  | 'get_logs'
  | 'get_new'
  | 'clear'
  | 'open_settings'
  | 'is_supported';

export type CommandArgs = Record<string, unknown>;

export interface NimbraBridge {
  invoke(name: string, args: CommandArgs): Promise<unknown>;
  appDataDir(): Promise<string>;
}

declare global {
  interface Window {
    __NIMBRA__?: NimbraBridge;
  }
}

function bridge(): NimbraBridge {
  const installed = window.__NIMBRA__;
  if (!installed) throw new Error('the desktop bridge is not installed');
  return installed;
}

// Resolves with the command's result; rejects with its error value.
export function invoke(name: Command, args: CommandArgs = {}): Promise<unknown> {
  try {
    return bridge().invoke(name, args);
  } catch (error) {
    return Promise.reject(error);
  }
}

// Resolves with the per-user application data folder.
export function appDataDir(): Promise<string> {
  try {
    return bridge().appDataDir();
  } catch (error) {
    return Promise.reject(error);
  }
}
