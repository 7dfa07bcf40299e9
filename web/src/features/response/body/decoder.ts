// One decoding worker for the page, started on first use; where workers are
// missing (tests), the body is decoded here in chunks that yield to the page.
import { decodeBody, type DecodedText } from "./decodeText";

type Pending = { resolve: (text: DecodedText) => void; reject: (error: unknown) => void };

export interface BodyDecoder {
  decode(bytes: ArrayBuffer, charset: string | null): Promise<DecodedText>;
}

const yieldToPage = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

function workerDecoder(): BodyDecoder {
  const worker = new Worker(new URL("./decode.worker.ts", import.meta.url), { type: "module" });
  const pending = new Map<number, Pending>();
  let nextId = 1;
  worker.onmessage = (event: MessageEvent<{ id: number; error?: string } & DecodedText>) => {
    const { id, error, ...decoded } = event.data;
    const waiting = pending.get(id);
    pending.delete(id);
    if (error !== undefined) waiting?.reject(error);
    else waiting?.resolve(decoded);
  };
  return {
    decode(bytes, charset) {
      const id = nextId++;
      return new Promise((resolve, reject) => {
        pending.set(id, { resolve, reject });
        worker.postMessage({ id, bytes, charset }, [bytes]);
      });
    },
  };
}

const chunkedDecoder: BodyDecoder = { decode: (bytes, charset) => decodeBody(bytes, charset, yieldToPage) };

export function createBodyDecoder(): BodyDecoder {
  return typeof Worker === "function" ? workerDecoder() : chunkedDecoder;
}
