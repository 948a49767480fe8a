// The picks an intake uploads: clutter dropped, and each top-level ZIP archive
// replaced by its files (unpacked in a worker where the page has one).
import { isIgnoredPick, type Pick } from './picks';
import { ARCHIVE_BROKEN, isZip, unpackZip, type Unpacked } from './zip';

async function unpack(file: File): Promise<Unpacked> {
  let bytes: ArrayBuffer;
  try {
    bytes = await file.arrayBuffer();
  } catch {
    return { broken: ARCHIVE_BROKEN };
  }
  if (typeof Worker === 'undefined') return unpackZip(new Uint8Array(bytes), file.name);
  return new Promise((resolve) => {
    const worker = new Worker(new URL('./zip-worker.ts', import.meta.url), { type: 'module' });
    const settle = (result: Unpacked) => {
      worker.terminate();
      resolve(result);
    };
    worker.onmessage = (event: MessageEvent<Unpacked>) => settle(event.data);
    worker.onerror = () => settle({ broken: ARCHIVE_BROKEN });
    worker.postMessage({ bytes, name: file.name }, [bytes]);
  });
}

async function expandArchive(pick: Pick): Promise<Pick[]> {
  const result = await unpack(pick.file);
  if ('broken' in result) return [{ ...pick, broken: result.broken }];
  return result.entries.map((entry) => ({
    file: new File([entry.bytes as BlobPart], entry.name, { lastModified: pick.file.lastModified }),
    path: entry.path,
  }));
}

export async function expandPicks(picks: readonly Pick[]): Promise<Pick[]> {
  const expanded: Pick[] = [];
  for (const pick of picks) {
    if (isIgnoredPick(pick)) continue;
    if (pick.path.length === 0 && isZip(pick.file)) {
      expanded.push(...(await expandArchive(pick)).filter((entry) => !isIgnoredPick(entry)));
    } else {
      expanded.push(pick);
    }
  }
  return expanded;
}
