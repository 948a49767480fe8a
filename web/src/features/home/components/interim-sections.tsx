// The signed-in page's sections that have no place of their own yet: a
// plain column over the left of the world, scrolling by itself. Views mount
// here as one more entry of `homeSections` until their own place comes.
import type { ComponentType } from 'react';
import { glassPanel, PageTitle } from '../../../components/interim-page';
import { palette } from '../../../lib/kit';

export interface HomeSection {
  readonly id: string;
  readonly title: string;
  readonly Component: ComponentType;
}

export const homeSections: readonly HomeSection[] = [];

/** The column's widest. */
export const INTERIM_COLUMN_WIDTH = 360;

export function InterimSections({ sections = homeSections }: { readonly sections?: readonly HomeSection[] }) {
  return (
    <div
      data-interim-column
      className="absolute left-0 flex flex-col gap-4 overflow-y-auto px-6 pb-8 [scrollbar-width:thin]"
      style={{ top: 48, bottom: 0, width: '100%', maxWidth: INTERIM_COLUMN_WIDTH, paddingTop: 24 }}
    >
      <PageTitle>Olvy OS</PageTitle>
      {sections.map(({ id, title, Component }) => (
        <section key={id} className="flex flex-col gap-3" style={glassPanel} aria-labelledby={`section-${id}`}>
          <h2 id={`section-${id}`} className="text-base font-semibold" style={{ color: palette.heading }}>
            {title}
          </h2>
          <Component />
        </section>
      ))}
    </div>
  );
}
