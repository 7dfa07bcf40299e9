// What the XML module asks of Node's "timers": setImmediate on the worker's own timers.
export function setImmediate(callback: (...args: unknown[]) => void, ...args: unknown[]): ReturnType<typeof setTimeout> {
  return setTimeout(callback, 0, ...args);
}

export function clearImmediate(id: ReturnType<typeof setTimeout>): void {
  clearTimeout(id);
}

export default { setImmediate, clearImmediate };
