// One write at a time, and always the newest text last: texts given while a
// write runs wait for it and then go as one write of the latest of them. Each
// caller's promise settles with the write that carried its text or a later one.

interface Waiting {
  text: string;
  settle: { resolve: () => void; reject: (error: unknown) => void }[];
}

export function latestWrite(write: (text: string) => Promise<unknown>): (text: string) => Promise<void> {
  let running = false;
  let next: Waiting | null = null;

  const start = () => {
    const batch = next;
    if (!batch) return;
    next = null;
    running = true;
    write(batch.text)
      .then(
        () => batch.settle.forEach((waiter) => waiter.resolve()),
        (error: unknown) => batch.settle.forEach((waiter) => waiter.reject(error)),
      )
      .finally(() => {
        running = false;
        start();
      });
  };

  return (text) =>
    new Promise<void>((resolve, reject) => {
      next = { text, settle: [...(next?.settle ?? []), { resolve, reject }] };
      if (!running) start();
    });
}
