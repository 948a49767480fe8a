// The memory panel's content, from top to bottom; it takes every value and
// handler as input, so it draws the same with or without the world.
import type { ReactNode } from 'react';
import { HudFilters, type HudFiltersProps } from './hud-filters';
import { HudGive, type HudGiveProps } from './hud-give';
import { HudSearch, type HudSearchProps } from './hud-search';

export interface BrainHudBodyProps {
  readonly search: HudSearchProps;
  readonly filters: HudFiltersProps;
  /** The memory's files, composed in by the page. */
  readonly explorer?: ReactNode;
  readonly give: HudGiveProps;
}

export function BrainHudBody({ search, filters, explorer, give }: BrainHudBodyProps) {
  return (
    <div className="flex flex-col gap-3">
      <HudSearch {...search} />
      <HudFilters {...filters} />
      {explorer !== undefined && explorer !== null && <div className="pointer-events-auto">{explorer}</div>}
      <HudGive {...give} />
    </div>
  );
}
