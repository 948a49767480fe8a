// The catalogue's pieces: the group chips, one card per toolkit with its connect
// action, and the card's loading placeholder.
import { ArrowUpRight, Plus } from 'lucide-react';
import { useState } from 'react';
import { failedLogos } from '../../../lib/favicon';
import { palette } from '../../../lib/kit';
import { countText, shownBlurb, type CatalogCard, type CategoryChoice, type Chip } from '../hooks/catalogue-rules';

export function CategoryChips({
  chips,
  selected,
  onSelect,
}: {
  readonly chips: readonly Chip[];
  readonly selected: CategoryChoice;
  readonly onSelect: (choice: CategoryChoice) => void;
}) {
  return (
    <div role="group" aria-label="Categories" className="flex flex-wrap gap-2">
      {chips.map((chip) => {
        const on = chip.id === selected;
        return (
          <button
            key={chip.id}
            type="button"
            aria-pressed={on}
            onClick={() => onSelect(chip.id)}
            className="flex items-center gap-1.5 rounded-full px-3 py-1 text-[12px] font-medium"
            style={{
              color: on ? palette.heading : palette.secondary,
              background: on ? 'rgba(255,109,0,0.18)' : palette.surface,
              border: `1px solid ${on ? palette.accent : palette.border}`,
            }}
          >
            <span>{chip.label}</span> <span style={{ color: palette.muted }}>{countText(chip.count)}</span>
          </button>
        );
      })}
    </div>
  );
}

/** A logo, or the name's first letter when there is none or it failed to load here before. */
export function ToolkitLogo({
  name,
  logo,
  size = 36,
}: {
  readonly name: string;
  readonly logo: string;
  readonly size?: number;
}) {
  const [, setFailed] = useState(false);
  const box = { width: size, height: size };
  if (failedLogos.has(logo)) {
    return (
      <span
        aria-hidden
        className="flex shrink-0 items-center justify-center rounded-lg text-[15px] font-semibold"
        style={{ ...box, background: 'rgba(255,255,255,0.08)', color: palette.heading }}
      >
        {name.charAt(0).toUpperCase()}
      </span>
    );
  }
  return (
    <img
      src={logo}
      alt=""
      className="shrink-0 rounded-lg object-contain"
      style={{ ...box, background: 'rgba(255,255,255,0.06)' }}
      onError={() => {
        failedLogos.add(logo);
        setFailed(true);
      }}
    />
  );
}

export function IntegrationCard({
  card,
  onConnect,
}: {
  readonly card: CatalogCard;
  readonly onConnect: (id: string) => void;
}) {
  const blurb = shownBlurb(card.blurb);
  const Icon = card.connected ? ArrowUpRight : Plus;
  return (
    <button
      type="button"
      aria-label={`${card.connected ? 'Open' : 'Connect'} ${card.name}`}
      data-toolkit={card.id}
      onClick={() => onConnect(card.id)}
      className="flex items-start gap-3 rounded-xl p-4 text-left transition-colors hover:bg-white/[0.07]"
      style={{ background: palette.surface, border: `1px solid ${palette.border}` }}
    >
      <ToolkitLogo name={card.name} logo={card.logo} />
      <span className="flex min-w-0 flex-1 flex-col gap-1">
        <span className="truncate text-[14px] font-semibold" style={{ color: palette.heading }}>
          {card.name}
        </span>
        <span title={blurb} className="line-clamp-2 text-[12px]" style={{ color: palette.muted }}>
          {blurb}
        </span>
      </span>
      <Icon size={16} aria-hidden style={{ color: card.connected ? palette.green : palette.secondary }} />
    </button>
  );
}

export function IntegrationCardSkeleton() {
  return (
    <div
      aria-hidden
      data-testid="integration-card-skeleton"
      className="flex animate-pulse items-start gap-3 rounded-xl p-4"
      style={{ background: palette.surface, border: `1px solid ${palette.border}` }}
    >
      <span className="h-9 w-9 shrink-0 rounded-lg bg-white/10" />
      <span className="flex flex-1 flex-col gap-2">
        <span className="h-3.5 w-1/2 rounded bg-white/10" />
        <span className="h-3 w-5/6 rounded bg-white/[0.07]" />
      </span>
    </div>
  );
}
