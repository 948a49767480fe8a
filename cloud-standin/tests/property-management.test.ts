// The business tenant's property-management records as the business views read them.
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { startTestStandin, type TestStandin } from './support/standin';

// 31 March 2025, noon local time: month arithmetic and relative dates both have an edge here.
const NOW = new Date(2025, 2, 31, 12, 0, 0).getTime();

type Rows = Record<string, unknown>[];

describe('property management records', () => {
  let t: TestStandin;
  beforeEach(async () => {
    t = await startTestStandin({ now: () => NOW });
    await t.signIn('grace@acme.test');
  });
  afterEach(async () => {
    await t.close();
  });

  it('lists properties with the counts the cloud keeps, not counts of the rows', async () => {
    const list = (await t.direct.propertyManagement.properties()) as {
      properties: Rows;
      counts: Record<string, number>;
    };
    const statuses = list.properties.map((p) => p.status);
    expect(statuses).toEqual(expect.arrayContaining(['occupied', 'vacant', 'active']));
    expect(list.counts.vacant).not.toBe(statuses.filter((s) => s === 'vacant').length);
    expect(list.counts.all).not.toBe(list.properties.length);
  });

  it('answers a property detail with every list, and 404 for an unknown id', async () => {
    const detail = (await t.direct.propertyManagement.property('pm-elm')) as Record<string, unknown> & {
      tenants: Rows;
      owner_portfolio: Rows;
    };
    expect(detail.owner_portfolio).toHaveLength(2);
    // Every portfolio property opens as a property of its own.
    for (const card of detail.owner_portfolio) {
      await expect(t.direct.propertyManagement.property(String(card.id))).resolves.toMatchObject({ id: card.id });
    }
    await expect(t.direct.propertyManagement.property('nope')).rejects.toMatchObject({ status: 404 });
    await expect(t.direct.propertyManagement.owner('ct-oak-tenant')).rejects.toMatchObject({ status: 404 });
    await expect(t.direct.propertyManagement.workOrder('nope')).rejects.toMatchObject({ status: 404 });
  });

  it('writes relative dates from its own now', async () => {
    const { leases } = (await t.direct.propertyManagement.leases()) as { leases: Rows };
    const expiring = leases.find((l) => l.id === 'ls-oak-a');
    // 60 days after 31 March.
    expect(expiring?.end_date).toBe('2025-05-30');
    expect(leases.find((l) => l.id === 'ls-pine-2')?.end_date).toBe('');
    const order = (await t.direct.propertyManagement.workOrder('wo-leak')) as { created_at: string };
    expect(new Date(order.created_at).getTime()).toBe(NOW - 3 * 86_400_000);
  });

  it('answers each month of money on its own, and zeros for a month without data', async () => {
    const read = async (month?: string) =>
      (await t.direct.propertyManagement.financials(month)) as { month: string; summary: { gross_rent: number } };
    const current = await read();
    expect(current.month).toBe('2025-03');
    expect((await read('2025-03')).summary).toEqual(current.summary);
    const rents = [current, await read('2025-02'), await read('2025-01')].map((answer) => answer.summary.gross_rent);
    expect(new Set(rents).size).toBe(3);
    expect(await read('2024-06')).toMatchObject({ month: '2024-06', summary: { gross_rent: 0, total_properties: 0 } });
    await expect(read('June')).rejects.toMatchObject({ status: 400 });
  });

  it('has no records for a personal account', async () => {
    await t.signIn();
    expect(await t.direct.propertyManagement.properties()).toEqual({
      properties: [],
      counts: { all: 0, occupied: 0, vacant: 0 },
    });
  });

  it('offers the business account its property-management views', async () => {
    const { modules } = (await t.direct.modules.manifest()) as { modules: { nav_items: { nav_id: string }[] }[] };
    expect(modules.flatMap((m) => m.nav_items.map((item) => item.nav_id))).toEqual([
      'pm-properties',
      'pm-leases',
      'pm-work-orders',
      'pm-financials',
    ]);
  });
});
