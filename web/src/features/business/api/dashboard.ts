// The home dashboard's three reads, asked together once per visit: the month's
// money, the text threads and the last ten calls. Each may fail on its own.
import { useQuery } from '@tanstack/react-query';
import { directApi } from '../../../lib/cloud/api';
import { readCalls, readThreads, type CallRecord, type SmsThread } from '../hooks/dashboard-rules';
import type { FinancialsAnswer } from '../hooks/pm-records';
import { fetchFinancials } from './financials';
import { businessKeys, viewLifetime } from './keys';

export interface DashboardData {
  readonly financials: FinancialsAnswer | null;
  /** Null when the read failed. */
  readonly threads: SmsThread[] | null;
  readonly calls: CallRecord[] | null;
}

export const DASHBOARD_CALLS = 10;

async function fetchDashboard(): Promise<DashboardData> {
  const [financials, threads, calls] = await Promise.allSettled([
    fetchFinancials(),
    directApi.communications.smsThreads(),
    directApi.communications.calls(DASHBOARD_CALLS),
  ]);
  try {
    return {
      financials: financials.status === 'fulfilled' ? financials.value : null,
      threads: threads.status === 'fulfilled' ? readThreads(threads.value) : null,
      calls: calls.status === 'fulfilled' ? readCalls(calls.value) : null,
    };
  } catch (error) {
    console.error('Dashboard fetch failed:', error);
    return { financials: null, threads: null, calls: null };
  }
}

export const useDashboard = () =>
  useQuery({ queryKey: businessKeys.dashboard, queryFn: fetchDashboard, ...viewLifetime });
