// Channel messages arrive numbered from 0; one that comes early is held until
// those before it have been delivered, a repeated number is dropped, and after
// the end marker the channel is closed.

export type ChannelDelivery<T> = { seq: number; end: false; message: T } | { seq: number; end: true };

export class ChannelInbox<T> {
  private next = 0;
  private held = new Map<number, ChannelDelivery<T>>();
  private closed = false;

  constructor(
    private readonly callback: (message: T) => void,
    private readonly onClose: () => void = () => {},
  ) {}

  get isClosed(): boolean {
    return this.closed;
  }

  receive(delivery: ChannelDelivery<T>): void {
    if (this.closed || delivery.seq < this.next || this.held.has(delivery.seq)) return;
    this.held.set(delivery.seq, delivery);
    for (let ready = this.held.get(this.next); ready; ready = this.held.get(this.next)) {
      this.held.delete(this.next);
      this.next += 1;
      if (ready.end) {
        this.close();
        return;
      }
      try {
        this.callback(ready.message);
      } catch (error) {
        // A callback that throws does not stop later messages.
        console.error(error);
      }
    }
  }

  private close(): void {
    this.closed = true;
    this.held.clear();
    this.onClose();
  }
}
