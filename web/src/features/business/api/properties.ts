// The property list and one property's detail.
import { queryOptions, useQuery } from '@tanstack/react-query';
import { directApi } from '../../../lib/cloud/api';
import { readPropertyDetail, readPropertyList } from '../hooks/pm-records';
import { businessKeys, viewLifetime } from './keys';

export const propertiesQuery = () =>
  queryOptions({
    queryKey: businessKeys.properties,
    queryFn: async () => readPropertyList(await directApi.propertyManagement.properties()),
    ...viewLifetime,
  });

export const useProperties = () => useQuery(propertiesQuery());

export const propertyQuery = (id: string) =>
  queryOptions({
    queryKey: businessKeys.property(id),
    queryFn: async () => readPropertyDetail(await directApi.propertyManagement.property(id)),
    ...viewLifetime,
  });

/** Keyed by the id: an answer for a property no longer shown never reaches the one shown. */
export const useProperty = (id: string) => useQuery(propertyQuery(id));
