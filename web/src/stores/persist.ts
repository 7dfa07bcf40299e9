// Debounced writes of page state to the core's key-value store, and the flush of
// every pending write before an update is installed or the window closes.

export interface DebouncedWrite {
  schedule(): void;
  flush(): Promise<void>;
  cancel(): void;
}

const flushers = new Set<() => Promise<void>>();

export function debouncedWrite(delayMs: number, write: () => Promise<void>): DebouncedWrite {
  let timer: ReturnType<typeof setTimeout> | null = null;
  const run = () => write().catch(() => {});
  const writer: DebouncedWrite = {
    schedule() {
      if (timer) clearTimeout(timer);
      timer = setTimeout(() => {
        timer = null;
        void run();
      }, delayMs);
    },
    async flush() {
      if (!timer) return;
      clearTimeout(timer);
      timer = null;
      await run();
    },
    cancel() {
      if (timer) clearTimeout(timer);
      timer = null;
    },
  };
  return writer;
}

// Features register the flush of their own pending writes (tabs, load tests...).
export function registerFlush(flush: () => Promise<void>): () => void {
  flushers.add(flush);
  return () => flushers.delete(flush);
}

export async function flushAll(): Promise<void> {
  await Promise.all([...flushers].map((flush) => flush().catch(() => {})));
}
