// The call log reaches the view at most once a period: the first batch after a
// quiet spell at once, later ones together when the period since the last is over.
export const viewPeriodMs = 250;

export interface BatchPacer<T> {
  push(batch: T[]): void;
  // Forgets what waits, for a cleared log or a server that stopped.
  drop(): void;
}

export function pacedBatches<T>(publish: (entries: T[]) => void, periodMs = viewPeriodMs, now = () => performance.now()): BatchPacer<T> {
  let waiting: T[][] = [];
  let last = -Infinity;
  let timer: ReturnType<typeof setTimeout> | null = null;
  const flush = () => {
    timer = null;
    last = now();
    const batches = waiting;
    waiting = [];
    if (batches.length > 0) publish(batches.flat());
  };
  return {
    push(batch) {
      waiting.push(batch);
      if (timer) return;
      const wait = last + periodMs - now();
      if (wait <= 0) flush();
      else timer = setTimeout(flush, wait);
    },
    drop() {
      waiting = [];
      if (timer) clearTimeout(timer);
      timer = null;
    },
  };
}
