// jsdom's File and FormData are not the ones Node's fetch knows: a form built
// from them reaches msw with every file renamed "blob" and its bytes lost. Tests
// that upload files swap in Node's own for their duration.
import { File as NodeFile } from 'node:buffer';
import { vi } from 'vitest';

/** Makes File and FormData Node's own until `vi.unstubAllGlobals()`. */
export async function withNodeMultipart(): Promise<void> {
  const NodeFormData = (await new Response(new URLSearchParams('probe=1')).formData()).constructor;
  vi.stubGlobal('File', NodeFile);
  vi.stubGlobal('FormData', NodeFormData);
}
