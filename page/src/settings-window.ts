import { invoke } from './bridge';

// Opens or shows the settings window; its answer is not looked at.
export function openSettings(): void {
  invoke('open_settings').catch(() => undefined);
}
