import { palette } from '../lib/kit';

/** Black page with the accent ring; shown while the session is restored or a page's code loads. */
export function FullScreenSpinner() {
  return (
    <div
      className="fixed inset-0 flex items-center justify-center bg-black"
      role="progressbar"
      aria-label="Loading"
      aria-busy="true"
    >
      <div
        className="size-8 animate-spin rounded-full border-2 border-[rgba(255,255,255,0.2)]"
        style={{ borderTopColor: palette.accent }}
      />
    </div>
  );
}
