// Spending per local day over the last two weeks, with its four figures and the day strip.
import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { SettingsFrame, StatusDot, bigNumber, hintText, monoCaption } from '../../../components/settings-kit';
import { AnimatedFigure } from '../../../lib/billing/animated-figure';
import { formatCredits } from '../../../lib/billing/format';
import { systemClock, type Clock } from '../../../lib/clock';
import { palette, useOlvyAccent } from '../../../lib/kit';
import { ledgerQuery, walletQuery } from '../api/billing-queries';
import { STRIP_HEIGHT, USAGE_DAYS, barHeight, dayBuckets, usageFigures, type DayBucket } from '../hooks/credit-rules';
import { ReadFailed } from './card-states';

function Figure({ label, value, sub }: { label: string; value: number; sub: string }) {
  return (
    <div data-figure={label} className="flex min-w-0 flex-col gap-0.5">
      <span style={monoCaption}>{label}</span>
      <span style={{ ...bigNumber, fontSize: 20, color: palette.heading }}>
        <AnimatedFigure value={value} />
      </span>
      <span style={{ ...hintText, fontSize: 11 }}>{sub}</span>
    </div>
  );
}

function Strip({
  days,
  peak,
  total,
  accent,
}: {
  days: readonly DayBucket[];
  peak: number;
  total: number;
  accent: string;
}) {
  const [hovered, setHovered] = useState<string | null>(null);
  return (
    <div>
      <div
        role="img"
        aria-label={`Credits spent per day over the last two weeks, ${formatCredits(total)} in total`}
        className="flex items-end gap-1"
        style={{ height: STRIP_HEIGHT }}
      >
        {days.map((day) => {
          const lit = day.isToday || hovered === day.key;
          return (
            <div
              key={day.key}
              data-day={day.key}
              className="relative flex h-full flex-1 items-end"
              onPointerEnter={() => setHovered(day.key)}
              onPointerLeave={() => setHovered((current) => (current === day.key ? null : current))}
            >
              {hovered === day.key && (
                <span
                  data-hover-value
                  className="absolute left-1/2 -translate-x-1/2 whitespace-nowrap"
                  style={{
                    bottom: STRIP_HEIGHT + 4,
                    fontFamily: monoCaption.fontFamily,
                    fontSize: 10.5,
                    color: accent,
                  }}
                >
                  {formatCredits(day.credits)}
                </span>
              )}
              <span
                data-bar
                className="block w-full rounded-sm"
                style={{
                  height: barHeight(day.credits, peak),
                  background: lit ? accent : day.credits > 0 ? 'rgba(255,255,255,0.55)' : 'rgba(255,255,255,0.07)',
                  boxShadow: day.isToday ? `0 0 10px ${accent}` : undefined,
                }}
              />
            </div>
          );
        })}
      </div>
      <div aria-hidden className="mt-1.5 flex gap-1">
        {days.map((day) => (
          <span
            key={day.key}
            className="flex-1 text-center"
            style={{
              fontFamily: monoCaption.fontFamily,
              fontSize: 10,
              color: day.isToday ? palette.heading : palette.muted,
            }}
          >
            {day.weekday}
          </span>
        ))}
      </div>
    </div>
  );
}

export function UsageCard({ clock = systemClock }: { readonly clock?: Clock }) {
  const ledger = useQuery(ledgerQuery());
  const wallet = useQuery(walletQuery());
  const accent = useOlvyAccent();
  const reserved = wallet.data?.reserved_credits ?? 0;
  const header =
    reserved > 0 ? (
      <span className="flex items-center gap-2" style={{ ...hintText, fontSize: 11.5 }}>
        <StatusDot on color={accent} />
        {formatCredits(reserved)} reserved for work in flight
      </span>
    ) : undefined;
  let body;
  if (ledger.isPending || (ledger.isError && ledger.isFetching)) {
    body = (
      <div
        role="status"
        aria-label="Reading your usage"
        className="flex items-end gap-1"
        style={{ height: STRIP_HEIGHT }}
      >
        {Array.from({ length: USAGE_DAYS }, (_, index) => (
          <span
            key={index}
            data-placeholder-bar
            className="block flex-1 animate-pulse rounded-sm motion-reduce:animate-none"
            style={{ height: 10 + ((index * 7) % 24), background: 'rgba(255,255,255,0.06)' }}
          />
        ))}
      </div>
    );
  } else if (!ledger.data) {
    body = <ReadFailed text="Couldn't read your usage." onRetry={() => void ledger.refetch()} />;
  } else {
    const days = dayBuckets(ledger.data, new Date(clock.now()));
    const figures = usageFigures(days);
    body = (
      <>
        <div className="grid grid-cols-2 gap-4 sm:grid-cols-4">
          <Figure label="Last 14 days" value={figures.total} sub="credits" />
          <Figure label="Today" value={figures.today} sub="credits so far" />
          <Figure
            label="On a working day"
            value={figures.perActiveDay}
            sub={
              figures.activeDays > 0
                ? `across ${figures.activeDays} ${figures.activeDays === 1 ? 'day' : 'days'}`
                : 'no work yet'
            }
          />
          <Figure label="Busiest day" value={figures.peak} sub="credits" />
        </div>
        {figures.total <= 0 ? (
          <p style={hintText}>
            No credits spent in the last two weeks — the day-by-day picture appears here once Olvy starts working.
          </p>
        ) : (
          <Strip days={days} peak={figures.peak} total={figures.total} accent={accent} />
        )}
      </>
    );
  }
  return (
    <SettingsFrame title="Usage" right={header}>
      {body}
    </SettingsFrame>
  );
}
