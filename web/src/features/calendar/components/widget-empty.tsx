import { palette } from '../../../lib/kit';

/** The line where a day's events would be. */
export function WidgetEmpty({ line }: { readonly line: string }) {
  return (
    <p className="text-[11px]" style={{ color: palette.muted }}>
      {line}
    </p>
  );
}
