// The URL field takes the focus when `focusUrl` changes while its tab is active,
// and only within 1.5 seconds of the change: a tab opened later stays as it was.
export const urlFocusWindowMs = 1500;

export function urlFocusSignal(focusUrl: number, active: boolean, now: number): number {
  return active && focusUrl > 0 && now - focusUrl <= urlFocusWindowMs ? focusUrl : 0;
}
