// Loads a path of the page anew, dropping every screen's state.
export function loadAnew(path: string): void {
  window.location.assign(path);
}
