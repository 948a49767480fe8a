// A dashboard's cards as the cloud keeps them, read strictly enough to draw.

export interface DashboardCard {
  readonly id: string;
  readonly type: string;
  readonly title: string;
  readonly config: Readonly<Record<string, unknown>>;
  readonly [field: string]: unknown;
}

export interface Dashboard {
  readonly id: string;
  readonly name: string;
  /** A key of the icon set; unknown keys draw the default picture. */
  readonly icon: string;
  readonly viewType: string;
  readonly cards: readonly DashboardCard[];
}

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

const text = (value: unknown) => (typeof value === 'string' ? value : '');

/** The dashboard of an answer; cards that are not objects are left out, a missing list counts as empty. */
export function readDashboard(answer: unknown, id: string): Dashboard {
  const record = isRecord(answer) ? answer : {};
  const cards = Array.isArray(record.cards) ? record.cards.filter(isRecord) : [];
  return {
    id: typeof record.id === 'string' ? record.id : id,
    name: text(record.name),
    icon: text(record.icon),
    viewType: text(record.view_type),
    cards: cards.map((card, index) => ({
      ...card,
      id: typeof card.id === 'string' ? card.id : `card-${index}`,
      type: text(card.type),
      title: text(card.title),
      config: isRecord(card.config) ? card.config : {},
    })),
  };
}

/** The entries of a `dashboards.list` answer (a list, or {dashboards}); none for anything else. */
function listEntries(answer: unknown): readonly unknown[] {
  const list = Array.isArray(answer) ? answer : isRecord(answer) ? answer.dashboards : null;
  return Array.isArray(list) ? list : [];
}

/** The entry with `id` of a `dashboards.list` answer. */
export function listEntry(answer: unknown, id: string): unknown {
  return listEntries(answer).find((entry) => isRecord(entry) && entry.id === id);
}

/** The dashboard to show once `id` is deleted: the one after it in the list, else the one before, else none. */
export function neighbourOf(answer: unknown, id: string): string | null {
  const ids = listEntries(answer).flatMap((entry) =>
    isRecord(entry) && typeof entry.id === 'string' && entry.id !== '' ? [entry.id] : [],
  );
  const at = ids.indexOf(id);
  return (at < 0 ? ids[0] : (ids[at + 1] ?? ids[at - 1])) ?? null;
}

/** The full card list with one card's config replaced. */
export const withCardConfig = (
  cards: readonly DashboardCard[],
  cardId: string,
  config: Readonly<Record<string, unknown>>,
): DashboardCard[] => cards.map((card) => (card.id === cardId ? { ...card, config } : card));

/** The full card list with one card's place and size replaced. */
export const withCardSize = (
  cards: readonly DashboardCard[],
  cardId: string,
  size: { readonly x: number; readonly y: number; readonly w: number; readonly h: number },
): DashboardCard[] => cards.map((card) => (card.id === cardId ? { ...card, ...size } : card));
