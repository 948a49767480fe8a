import { Loader2 } from 'lucide-react';
import { palette } from '../../../lib/kit';

export function Spinner({ size = 16, label = 'Loading' }: { readonly size?: number; readonly label?: string }) {
  return (
    <Loader2 size={size} className="animate-spin" role="status" aria-label={label} style={{ color: palette.muted }} />
  );
}
