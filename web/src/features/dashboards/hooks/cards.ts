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
  readonly cards: readonly DashboardCard[];
}

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

/** The dashboard of an answer; cards that are not objects are left out, a missing list counts as empty. */
export function readDashboard(answer: unknown, id: string): Dashboard {
  const record = isRecord(answer) ? answer : {};
  const cards = Array.isArray(record.cards) ? record.cards.filter(isRecord) : [];
  return {
    id: typeof record.id === 'string' ? record.id : id,
    name: typeof record.name === 'string' ? record.name : '',
    cards: cards.map((card, index) => ({
      ...card,
      id: typeof card.id === 'string' ? card.id : `card-${index}`,
      type: typeof card.type === 'string' ? card.type : '',
      title: typeof card.title === 'string' ? card.title : '',
      config: isRecord(card.config) ? card.config : {},
    })),
  };
}

/** The full card list with one card's config replaced. */
export const withCardConfig = (
  cards: readonly DashboardCard[],
  cardId: string,
  config: Readonly<Record<string, unknown>>,
): DashboardCard[] => cards.map((card) => (card.id === cardId ? { ...card, config } : card));
