// The business views' loading spinner: a ring with the warm top edge.
import { businessPalette as colors, palette } from '../../../lib/kit';

export function Spinner({ size }: { readonly size: number }) {
  return (
    <div role="status" aria-label="Loading" className="flex justify-center py-4">
      <span
        className="animate-spin rounded-full border-2"
        style={{ width: size, height: size, borderColor: palette.border2, borderTopColor: colors.warm }}
      />
    </div>
  );
}
