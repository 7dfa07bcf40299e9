// Decodes response bodies off the page's main thread.
import { decodeBody } from "./decodeText";

interface DecodeRequest {
  id: number;
  bytes: ArrayBuffer;
  charset: string | null;
}

self.onmessage = async (event: MessageEvent<DecodeRequest>) => {
  const { id, bytes, charset } = event.data;
  try {
    const decoded = await decodeBody(bytes, charset);
    (self as unknown as Worker).postMessage({ id, ...decoded }, [decoded.rowStarts.buffer]);
  } catch (error) {
    (self as unknown as Worker).postMessage({ id, error: String(error) });
  }
};
