// Stands in for a widget view until its own view lands.
import { tokens } from '../../lib/kit';

export function PendingWidget() {
  return (
    <p className="p-4 text-[12px]" style={{ color: tokens.muted }}>
      Loading…
    </p>
  );
}
