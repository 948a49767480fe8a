// Shown over a composer's view while files are dragged over it.
import { palette } from '../../../lib/kit';

export function DropOverlay({ visible }: { readonly visible: boolean }) {
  if (!visible) return null;
  return (
    <div
      className="pointer-events-none absolute inset-0 z-10 flex items-center justify-center rounded-lg border-2 border-dashed text-sm font-medium"
      style={{ borderColor: palette.ember, color: palette.ember, background: 'rgba(5,5,6,0.72)' }}
    >
      Drop files here
    </div>
  );
}
