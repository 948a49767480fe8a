// The frame of the plain pages that stand until the application shell comes:
// a centred column that scrolls inside the window, and glass panels.
import type { CSSProperties, ReactNode } from 'react';
import { palette, surfaces } from '../lib/kit';

export function InterimPage({ title, children }: { readonly title?: string; readonly children?: ReactNode }) {
  return (
    <main className="h-full overflow-y-auto">
      <div className="mx-auto flex max-w-[560px] flex-col gap-4 px-6 py-12">
        {title !== undefined && <PageTitle>{title}</PageTitle>}
        {children}
      </div>
    </main>
  );
}

export function PageTitle({ children }: { readonly children: ReactNode }) {
  return (
    <h1 className="text-[26px] font-semibold tracking-[-0.01em]" style={{ color: palette.heading }}>
      {children}
    </h1>
  );
}

export const glassPanel: CSSProperties = {
  background: surfaces.panel.background,
  backdropFilter: surfaces.panel.backdropFilter,
  WebkitBackdropFilter: surfaces.panel.backdropFilter,
  border: `1px solid ${palette.border}`,
  borderRadius: 12,
  padding: '20px 24px',
};

/** Secondary text of the interim pages. */
export function Muted({ children }: { readonly children: ReactNode }) {
  return <p style={{ color: palette.muted }}>{children}</p>;
}
