// The lease list.
import { useQuery } from '@tanstack/react-query';
import { directApi } from '../../../lib/cloud/api';
import { readLeases } from '../hooks/pm-records';
import { businessKeys, viewLifetime } from './keys';

export const useLeases = () =>
  useQuery({
    queryKey: businessKeys.leases,
    queryFn: async () => readLeases(await directApi.propertyManagement.leases()),
    ...viewLifetime,
  });
