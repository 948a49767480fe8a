// The PropertyWare logo, served as its own file (never inlined) for the
// integrations view's card of a PropertyWare data source.
import propertywareLogoUrl from '../../assets/propertyware.png?no-inline';

export const PROPERTYWARE_LOGO_URL: string = propertywareLogoUrl;
