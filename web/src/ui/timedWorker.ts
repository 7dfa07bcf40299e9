// The page's side of a worker that answers numbered requests within a time limit. The
// worker is made on first use. A request that runs past the limit ends the worker and is
// answered as timed out; the requests waiting behind it go on in a new worker, each with
// its full time again.
export interface TimedWorker<Request, Answer> {
  postMessage(request: Request): void;
  terminate(): void;
  onmessage: ((event: { data: Answer }) => void) | null;
}

interface Waiting<Request, Answer> {
  request: Request;
  settle: (answer: Answer) => void;
  timer: ReturnType<typeof setTimeout> | null;
}

export class TimedWorkerClient<Request extends { id: number }, Answer extends { id: number }, TimedOut = Answer> {
  private worker: TimedWorker<Request, Answer> | null = null;
  private readonly waiting = new Map<number, Waiting<Request, Answer | TimedOut>>();
  private nextId = 1;

  constructor(
    private readonly makeWorker: () => TimedWorker<Request, Answer>,
    private readonly limitMs: number,
    private readonly timedOut: (request: Request) => TimedOut,
  ) {}

  ask(request: Omit<Request, "id">): Promise<Answer | TimedOut> {
    const numbered = { ...request, id: this.nextId++ } as Request;
    return new Promise((settle) => {
      const entry: Waiting<Request, Answer | TimedOut> = { request: numbered, settle, timer: null };
      this.waiting.set(numbered.id, entry);
      this.post(entry);
    });
  }

  private running(): TimedWorker<Request, Answer> {
    if (!this.worker) {
      const worker = this.makeWorker();
      worker.onmessage = (event) => this.answered(event.data);
      this.worker = worker;
    }
    return this.worker;
  }

  private post(entry: Waiting<Request, Answer | TimedOut>) {
    this.running().postMessage(entry.request);
    entry.timer = setTimeout(() => this.stop(entry.request.id), this.limitMs);
  }

  private answered(answer: Answer) {
    const entry = this.waiting.get(answer.id);
    if (!entry) return;
    this.waiting.delete(answer.id);
    if (entry.timer) clearTimeout(entry.timer);
    entry.settle(answer);
  }

  private stop(id: number) {
    const entry = this.waiting.get(id);
    if (!entry) return;
    this.waiting.delete(id);
    this.worker?.terminate();
    this.worker = null;
    entry.settle(this.timedOut(entry.request));
    for (const other of this.waiting.values()) {
      if (other.timer) clearTimeout(other.timer);
      this.post(other);
    }
  }
}
