// One month of money: the summary, the property rows and the transactions.
import { useQuery } from '@tanstack/react-query';
import { directApi } from '../../../lib/cloud/api';
import { readFinancials } from '../hooks/pm-records';
import { businessKeys, viewLifetime } from './keys';

export const fetchFinancials = async (month?: string) =>
  readFinancials(await directApi.propertyManagement.financials(month));

/** Each month is its own entry, read when first shown. */
export const useFinancials = (month: string) =>
  useQuery({
    queryKey: businessKeys.financials(month),
    queryFn: () => fetchFinancials(month),
    ...viewLifetime,
  });
