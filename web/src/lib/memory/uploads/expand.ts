// The picks an intake uploads: clutter dropped, and each top-level ZIP archive
// replaced by its files (unpacked in a worker where the page has one).
import { isIgnoredPick, type Pick } from './picks';
import { ARCHIVE_BROKEN, isZip, unpackZip, type Unpacked } from './zip';

async function unpackInPlace(file: File): Promise<Unpacked> {
  try {
    return unpackZip(new Uint8Array(await file.arrayBuffer()), file.name);
  } catch {
    return { broken: ARCHIVE_BROKEN };
  }
}

async function unpack(file: File): Promise<Unpacked> {
  if (typeof Worker === 'undefined') return unpackInPlace(file);
  let bytes: ArrayBuffer;
  try {
    bytes = await file.arrayBuffer();
  } catch {
    return { broken: ARCHIVE_BROKEN };
  }
  return new Promise((resolve) => {
    const worker = new Worker(new URL('./zip-worker.ts', import.meta.url), { type: 'module' });
    worker.onmessage = (event: MessageEvent<Unpacked>) => {
      worker.terminate();
      resolve(event.data);
    };
    // The unpacking itself never throws, so an error means the worker could
    // not run at all: unpack here instead (the bytes went to the worker).
    worker.onerror = () => {
      worker.terminate();
      resolve(unpackInPlace(file));
    };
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
