// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { readDashboard, withCardConfig } from './cards';

describe('dashboard cards', () => {
  it('reads what can be drawn and keeps the rest of each card as stored', () => {
    expect(
      readDashboard({ name: 'H', cards: [{ id: 'a', type: 'schema', x: 2 }, 'junk', { title: 'T' }] }, 'd1'),
    ).toEqual({
      id: 'd1',
      name: 'H',
      icon: '',
      viewType: '',
      cards: [
        { id: 'a', type: 'schema', title: '', config: {}, x: 2 },
        { id: 'card-1', type: '', title: 'T', config: {} },
      ],
    });
    expect(readDashboard({ id: 'd1', cards: 'none' }, 'd1').cards).toEqual([]);
    expect(readDashboard({ icon: 'rocket', view_type: 'canvas' }, 'd1')).toMatchObject({
      icon: 'rocket',
      viewType: 'canvas',
    });
  });

  it("replaces only the named card's config", () => {
    const cards = readDashboard(
      {
        cards: [
          { id: 'a', config: { n: 1 } },
          { id: 'b', config: { n: 2 } },
        ],
      },
      'd',
    ).cards;
    expect(withCardConfig(cards, 'b', { n: 3 }).map((card) => card.config)).toEqual([{ n: 1 }, { n: 3 }]);
  });
});
