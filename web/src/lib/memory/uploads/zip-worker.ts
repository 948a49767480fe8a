// Unpacks an archive off the page's thread and hands the bytes back without copying them.
import { unpackZip } from './zip';

interface Request {
  readonly bytes: ArrayBuffer;
  readonly name: string;
}

self.onmessage = (event: MessageEvent<Request>) => {
  const result = unpackZip(new Uint8Array(event.data.bytes), event.data.name);
  const buffers = 'entries' in result ? result.entries.map((entry) => entry.bytes.buffer as ArrayBuffer) : [];
  (self as unknown as Worker).postMessage(result, [...new Set(buffers)]);
};
