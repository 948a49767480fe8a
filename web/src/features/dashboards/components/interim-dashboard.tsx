// A dashboard as a plain list of its cards, each in a titled frame, until the
// card grid comes. A custom card draws its schema; a changed widget config is
// saved with the card list.
import { SchemaWidget } from '../../../components/schema-widget/schema-widget';
import type { CalendarPiece } from '../../../components/schema-widget/block-kit';
import { tokens } from '../../../lib/kit';
import { schemaOf } from '../../../lib/schema-widget/schema';
import { useDashboard, useSaveCards } from '../api/dashboard';
import { withCardConfig, type DashboardCard } from '../hooks/cards';

export interface InterimDashboardProps {
  readonly dashboardId: string | null;
  readonly Calendar?: CalendarPiece;
}

export function InterimDashboard({ dashboardId, Calendar }: InterimDashboardProps) {
  const dashboard = useDashboard(dashboardId);
  const save = useSaveCards(dashboardId ?? '');
  if (dashboardId === null || dashboardId === '') return <Notice text="Empty dashboard" />;
  if (dashboard.isPending) return <div data-placeholder className="m-6 h-40 animate-pulse rounded-xl" />;
  if (dashboard.isError) return <Notice text="Couldn't load this dashboard." />;
  const { name, cards } = dashboard.data;
  const changeConfig = (card: DashboardCard, config: Readonly<Record<string, unknown>>) =>
    save.mutate(withCardConfig(cards, card.id, config));
  return (
    <section data-dashboard={dashboardId} className="mx-auto flex max-w-[960px] flex-col gap-4 px-6 py-6">
      <h1 className="text-[20px] font-semibold" style={{ color: tokens.heading }}>
        {name}
      </h1>
      {cards.length === 0 && <Notice text="Empty dashboard" />}
      {cards.map((card) => (
        <article key={card.id} data-card={card.id} aria-label={card.title} className="flex flex-col gap-2">
          <h2 className="text-[13px] font-medium" style={{ color: tokens.heading }}>
            {card.title}
          </h2>
          {card.type === 'schema' ? (
            <SchemaWidget
              schema={schemaOf(card.config)}
              Calendar={Calendar}
              onChange={(schema) => changeConfig(card, { ...card.config, schema })}
            />
          ) : (
            <p className="text-[12px]" style={{ color: tokens.muted }}>
              Unknown widget type
            </p>
          )}
        </article>
      ))}
    </section>
  );
}

function Notice({ text }: { readonly text: string }) {
  return (
    <p className="px-6 py-10 text-center text-[13px]" style={{ color: tokens.muted }}>
      {text}
    </p>
  );
}
