import { useMutation } from '@tanstack/react-query';
import { reportFocus } from '../../../lib/cloud/report-focus';

export { reportFocus as reportPlace };

// A failed report is nobody's concern: reportFocus swallows it, so the failure notice never comes.
export const useReportPlace = () => useMutation({ mutationFn: reportFocus, retry: false });
