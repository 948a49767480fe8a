// One Library artifact, read while an id is given; a failed read is not retried.
import { queryOptions, useQuery } from '@tanstack/react-query';
import { api } from '../../../lib/cloud/api';
import { ApiError } from '../../../lib/cloud/api-error';
import { libraryKeys } from './keys';

export type Artifact = Readonly<Record<string, unknown>> & { readonly id: string };

export async function fetchArtifact(id: string): Promise<Artifact> {
  const answer = await api.library.artifact(id);
  if (typeof answer !== 'object' || answer === null || typeof (answer as { id?: unknown }).id !== 'string') {
    throw new Error('The cloud answered no artifact.');
  }
  return answer as Artifact;
}

export const artifactQuery = (id: string) =>
  queryOptions({
    queryKey: libraryKeys.artifact(id),
    queryFn: () => fetchArtifact(id),
    staleTime: 30_000,
    retry: false,
  });

export const useLibraryArtifact = (id: string | null | undefined) =>
  useQuery({ ...artifactQuery(id ?? ''), enabled: typeof id === 'string' && id !== '' });

/** What the window says when the artifact cannot be read. */
export const artifactFailureText = (error: unknown) =>
  error instanceof ApiError && error.status === 404
    ? 'This artifact no longer exists — it may have been removed.'
    : "Couldn't load this artifact.";
