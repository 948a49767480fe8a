// The upload of one attached file, through the cloud client's multipart POST:
// the catalogue's upload has no field for the file's local path.
import { apiUpload } from '../../../lib/cloud/cloud-client';

/** The uploaded file's id; `localPath` goes with files the user chose on this machine. */
export async function uploadAttachment(file: Blob, name: string, localPath?: string): Promise<string> {
  const form = new FormData();
  form.append('file', file, name);
  if (localPath !== undefined) form.append('local_path', localPath);
  const answer = await apiUpload('/files/upload', form);
  const id = (answer as { id?: unknown } | null | undefined)?.id;
  if (typeof id !== 'string' || id === '') throw new Error('The cloud answered the upload without a file id.');
  return id;
}
