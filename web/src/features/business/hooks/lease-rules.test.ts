// @vitest-environment node
import { describe, expect, it } from 'vitest';
import type { PmLease } from './pm-records';
import { isExpiring, leaseCounts, shownLeases } from './lease-rules';

const DAY = 24 * 60 * 60 * 1000;
const NOW = Date.UTC(2025, 2, 31, 12);
const day = (offset: number) => new Date(NOW + offset * DAY).toISOString().slice(0, 10);

describe('lease rules', () => {
  it.each([
    ['active', day(89), true],
    ['active', day(91), false],
    ['active', day(-1), false],
    ['active', '', false],
    ['pending', day(10), false],
    ['expired', day(10), false],
  ])('a lease %s ending %j is expiring: %s', (status, end, expiring) => {
    expect(isExpiring({ id: 'l', status, end_date: end }, NOW)).toBe(expiring);
  });

  const leases: PmLease[] = [
    { id: '1', status: 'active', resident_name: 'Rita', phone: '+1 555 0100' },
    { id: '2', status: 'expired', property_address: '9 Oak Rd' },
    { id: '3', status: 'pending', lease_name: 'Unit RITA-2' },
    { id: '4', status: 'terminated', email: 'x@rita.test' },
  ];

  it('counts by status and filters by chip and by five fields or the phone', () => {
    expect(leaseCounts(leases)).toEqual({ all: 4, active: 1, expired: 1, terminated: 1 });
    expect(shownLeases(leases, 'all', 'rita').map((l) => l.id)).toEqual(['1', '3', '4']);
    expect(shownLeases(leases, 'active', 'rita').map((l) => l.id)).toEqual(['1']);
    expect(shownLeases(leases, 'all', 'oak').map((l) => l.id)).toEqual(['2']);
    expect(shownLeases(leases, 'all', '555 01').map((l) => l.id)).toEqual(['1']);
    expect(shownLeases(leases, 'terminated', '').map((l) => l.id)).toEqual(['4']);
  });
});
