// A dashboard as a plain list of its cards, each in a titled frame, until the
// card grid comes. Each card is drawn by its widget type, as tall as a new card
// of that type; a changed widget config is saved with the card list.
import { getWidgetDefinition } from '../../../components/widgets/registry';
import { tokens } from '../../../lib/kit';
import { useDashboard, useSaveCards } from '../api/dashboard';
import { withCardConfig, type DashboardCard } from '../hooks/cards';

export interface InterimDashboardProps {
  readonly dashboardId: string | null;
}

/** Grid rows are 40 px with 12 px between them. */
const ROW_STEP_PX = 52;
const ROW_GAP_PX = 12;

export function InterimDashboard({ dashboardId }: InterimDashboardProps) {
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
          <CardBody card={card} onConfigChange={(config) => changeConfig(card, config)} />
        </article>
      ))}
    </section>
  );
}

function CardBody({
  card,
  onConfigChange,
}: {
  readonly card: DashboardCard;
  readonly onConfigChange: (config: Record<string, unknown>) => void;
}) {
  const definition = getWidgetDefinition(card.type);
  if (!definition) {
    return (
      <p className="text-[12px]" style={{ color: tokens.muted }}>
        Unknown widget type
      </p>
    );
  }
  const { View, defaultSize } = definition;
  return (
    <div style={{ height: defaultSize.h * ROW_STEP_PX - ROW_GAP_PX }}>
      <View config={card.config} size="standard" onConfigChange={onConfigChange} />
    </div>
  );
}

function Notice({ text }: { readonly text: string }) {
  return (
    <p className="px-6 py-10 text-center text-[13px]" style={{ color: tokens.muted }}>
      {text}
    </p>
  );
}
