import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import type { ApiError } from '../../web/src/lib/cloud/cloud-client';
import { startTestStandin, type TestStandin } from './support/standin';

interface Card {
  readonly id: string;
  readonly x: number;
}
interface Stored {
  readonly id: string;
  readonly name: string;
  readonly icon?: string;
  readonly cards: readonly Card[];
}

const statusOf = async (call: Promise<unknown>) =>
  call.then(
    () => 200,
    (error: ApiError) => error.status,
  );

describe('dashboards', () => {
  let t: TestStandin;
  let seeded: Stored;

  beforeEach(async () => {
    t = await startTestStandin();
    await t.signIn();
    const list = await t.api.dashboards.list<Stored[]>();
    seeded = list.find((entry) => entry.cards.length > 0) as Stored;
  });
  afterEach(() => t.close());

  it('holds a card dashboard with three placed cards for the personal account, and none for another', async () => {
    expect(seeded.cards).toHaveLength(3);
    for (const card of seeded.cards) expect(card).toMatchObject({ x: expect.any(Number), y: expect.any(Number) });
    await t.signIn('grace@acme.test');
    expect(await t.api.dashboards.list()).toEqual([]);
  });

  it('keeps saved cards for the next read, and merges a change of fields without touching the cards', async () => {
    const moved = seeded.cards.map((card, index) => (index === 0 ? { ...card, x: 8 } : card));
    await t.api.dashboards.updateCards(seeded.id, moved);
    const changed = await t.api.dashboards.update<Stored>(seeded.id, { icon: 'rocket' });
    expect(changed).toMatchObject({ id: seeded.id, name: seeded.name, icon: 'rocket', cards: moved });
    expect(await t.api.dashboards.get(seeded.id)).toEqual(changed);
  });

  it('removes a deleted dashboard from the list and from reads', async () => {
    await t.api.dashboards.delete(seeded.id);
    const left = await t.api.dashboards.list<Stored[]>();
    expect(left.map((entry) => entry.id)).not.toContain(seeded.id);
    expect(await statusOf(t.api.dashboards.get(seeded.id))).toBe(404);
  });

  it.each(['dashboards.updateCards', 'dashboards.delete', 'dashboards.get'])(
    'refuses %s once through the failure switch, changing nothing',
    async (operation) => {
      await t.control('/fail-next', { body: { operation } });
      const calls: Record<string, () => Promise<unknown>> = {
        'dashboards.updateCards': () => t.api.dashboards.updateCards(seeded.id, []),
        'dashboards.delete': () => t.api.dashboards.delete(seeded.id),
        'dashboards.get': () => t.api.dashboards.get(seeded.id),
      };
      expect(await statusOf(calls[operation]!())).toBe(500);
      expect(await t.api.dashboards.get(seeded.id)).toEqual(seeded);
    },
  );
});
