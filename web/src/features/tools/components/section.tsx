import type { ReactNode } from 'react';
import { palette } from '../../../lib/kit';

/** A titled block of the tools view. */
export function Section({
  title,
  line,
  children,
}: {
  readonly title: string;
  readonly line?: string;
  readonly children: ReactNode;
}) {
  return (
    <section className="flex flex-col gap-3" aria-label={title}>
      <div className="flex flex-col gap-0.5">
        <h2 className="text-[15px] font-semibold" style={{ color: palette.heading }}>
          {title}
        </h2>
        {line && (
          <p className="text-xs" style={{ color: palette.muted }}>
            {line}
          </p>
        )}
      </div>
      {children}
    </section>
  );
}
