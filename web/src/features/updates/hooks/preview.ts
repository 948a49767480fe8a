// A sample of the what's-new dialog, opened by the window event
// "olvy:preview-update" (for checking the dialog's look without a release).
import type { UpdateInfo } from '../update-info';

export const PREVIEW_UPDATE_EVENT = 'olvy:preview-update';

const sampleNotes = [
  '## New',
  '- **Pop-out panels** keep their place between launches',
  '- Faster start-up on large workspaces',
  '',
  '## Improved',
  '- Clearer messages when a folder cannot be reached',
  '- Smoother scrolling in long conversations',
  '',
  '## Fixed',
  '- The update dialog no longer hides behind other panels',
  '- Links in notes open in your browser',
].join('\n');

export function previewUpdateInfo(now: Date = new Date()): UpdateInfo {
  return {
    kind: 'whatsnew',
    version: '1.0.34',
    notes: sampleNotes,
    date: now.toISOString(),
    install: () => Promise.reject(new Error('preview mode — no real update')),
  };
}

/** Calls `show` with the sample on every preview event; returns the function that stops listening. */
export function listenForUpdatePreview(show: (info: UpdateInfo) => void): () => void {
  const onPreview = () => show(previewUpdateInfo());
  window.addEventListener(PREVIEW_UPDATE_EVENT, onPreview);
  return () => window.removeEventListener(PREVIEW_UPDATE_EVENT, onPreview);
}
